/*
 * Makes an unnamed file in the system's temporary folder.
 */
#include "common/scratch_file.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/unnamed_file.h"

namespace tolvex {

std::FILE* CreateScratchFile() {
  std::error_code error;
  const std::string folder = std::filesystem::temp_directory_path(error).string();
  // On error folder is empty, so CreateUnnamedFile is not called.
  return error ? nullptr : CreateUnnamedFile(folder.c_str());
}

}  // namespace tolvex
