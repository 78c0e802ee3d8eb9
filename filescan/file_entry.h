// One file found by a scan: where it is, its name split at the last '.', and what the DOS
// find record gave for it. The directory is kept whole, however long.
#pragma once

#include "platform/core/types.h"

#include <string>

namespace filescan {

struct FileEntry {
  std::string directory;  // ends in '\' or ':'
  std::string name;       // up to and including the last '.', or the whole name
  std::string extension;  // up to three characters after the last '.'
  DWORD size = 0;
  WORD date = 0;          // DOS date: bits 15-9 year - 1980, 8-5 month, 4-0 day
  WORD time = 0;          // DOS time: bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
};

}  // namespace filescan
