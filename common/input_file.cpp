/*
 * Opens files for reading and sorts failures into a printed message, a missing flag or a silent
 * null.
 */
#include "common/input_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/control_block.h"
#include "common/print.h"
#include "platform/file_access.h"
#include "platform/file_identity.h"

namespace tolvex {

namespace {

void ReportUnopenedFile(const char* name, int error) {
  EmitMessage(SHOW_ALWAYS, "ERROR!  unable to open %s: %s.\n", name, std::strerror(error));
}

}  // namespace

std::FILE* OpenInputFile(const char* name, bool& missing) {
  const RegularFileOpening opening = OpenRegularFileForReading(name);
  // Other errors, such as EACCES, leave missing false and are printed below with their reason.
  missing = opening.stream == nullptr && opening.error == ENOENT;
  if (opening.not_regular)
    EmitMessage(SHOW_ALWAYS, "ERROR!  %s is not a regular file.\n", name);
  else if (opening.stream == nullptr && !missing)
    ReportUnopenedFile(name, opening.error);
  return opening.stream;
}

std::FILE* OpenReportedInputFile(const char* name) {
  bool missing = false;
  std::FILE* stream = OpenInputFile(name, missing);
  // OpenInputFile printed nothing in this one case, so each failure gets exactly one message.
  if (missing) ReportUnopenedFile(name, ENOENT);
  return stream;
}

std::FILE* OpenRegularFile(const char* name, const char* mode) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(name, error);
  // A name that does not exist passes, so fopen creates it in a writing mode or returns null
  // itself; links are followed, so one to a regular file passes.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return nullptr;
  return std::fopen(name, mode);
}

bool NameNowNamesAnotherFile(const char* name, std::FILE* stream) { return NamesAnotherFile(name, stream); }

}  // namespace tolvex
