// Finding, checking and registering the tablebase files of the tbpath directories.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvex {

constexpr std::uint64_t TB_PART_BYTES = std::uint64_t{1} << 31;

// Compressed parts registered since the process started.
extern std::int32_t tb_compressed_files;

// Forgets every registration, scans tbpath and returns the men of the largest table found.
int SetUpTablebases();
// 1 when the side's first part is registered. A side with a damaged part is left out of the
// rest of the set-up.
int RegisterTablebaseSide(int id, const std::string& directory, int side);

enum class PartRegistration { kMissing, kRegistered, kRefused };
PartRegistration RegisterTablebasePart(const std::string& directory, int id, int side, int part);
// True when the length fits the table side, else prints the corruption line.
bool CheckTablebaseFileLength(int id, int side, std::uint64_t actual, const std::string& name);

// Part files of a side: 1, or (entries x entry width) / 2^31 + 1 for a split table.
int TablebasePartCount(int id, int side);
// The names tried for a part, in order: plain first, then the compressed forms.
std::vector<std::string> TablebaseFileNames(const std::string& directory, int id, int side, int part);
// The directories of a tbpath list split at "," and ";".
std::vector<std::string> SplitTablebasePath(const char* list);

}  // namespace tolvex
