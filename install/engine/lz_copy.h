// Copies through the LZ expansion library: an SZDD source is stored expanded, any other
// file byte for byte. The bytes go to a temporary file beside the target that replaces the
// target only when the copy is complete.
#pragma once

#include "platform/core/types.h"

#include <string_view>

namespace install::engine {

enum class LzCopyResult {
  Done,
  SourceMissing,   // no such file (a disk may bring it)
  SourceDamaged,   // the file is there but can't be read or expanded whole
  WriteFailed,     // the target could not be written or put in place
};

// What a source is before a copy: whether it is there and readable, and how many bytes it
// expands to (the SZDD header's length, or the plain file's size).
struct LzSource {
  LzCopyResult state = LzCopyResult::SourceMissing;   // Done when readable
  DWORD expanded_bytes = 0;
};
LzSource ExamineLzSource(std::string_view source_path);

enum class ExistingTarget { Replace, Keep };

// The target then holds the whole (expanded) source. A source that ends before its header's
// length is damaged and leaves the target as it was. A source and target naming the same file
// are left alone and count as done. With ExistingTarget::Keep a file already standing at the
// target is never written over: the copy then fails (WriteFailed).
LzCopyResult LzCopyExpanded(std::string_view source_path, std::string_view target_path,
                            ExistingTarget existing = ExistingTarget::Replace);
// True when LzCopyExpanded is Done.
bool LzCopyFile(std::string_view source_path, std::string_view target_path,
                ExistingTarget existing = ExistingTarget::Replace);

}  // namespace install::engine
