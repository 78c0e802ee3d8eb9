// A file written beside its target and moved over it only once complete: until commit()
// succeeds the target is untouched, and a file that is not committed is deleted.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/mmio.h"

#include <string>

namespace wavedeck {

class ReplacingFile {
 public:
  // Creates a fresh temporary file in the directory of `target`, open for writing through the
  // multimedia file functions. opened() tells whether that worked.
  explicit ReplacingFile(LPCSTR target);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool opened() const { return file_ != 0; }
  HMMIO handle() const { return file_; }
  const std::string& temporaryPath() const { return temporary_; }

  // Closes the file and moves it over the target. False (the temporary file deleted, the
  // target untouched) when closing or moving fails.
  bool commit();

 private:
  void discard();

  std::string target_;
  std::string temporary_;
  HMMIO file_ = 0;
};

}  // namespace wavedeck
