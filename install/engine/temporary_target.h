// A new file's bytes go to a temporary file in the target's own directory; only a finished
// file is moved over the target (pxReplaceFile). Until then the old target (or none) stays,
// and a temporary file that was not committed is deleted when this object ends.
#pragma once

#include "install/profile/file_slots.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace install::engine {

class TemporaryTarget {
 public:
  // A free "~INSnnnn.TMP" name beside `target_path`, made by `make` as it is found: `make`
  // creates the file only where no entry of the name exists and answers false with errno
  // EEXIST where one does, so a name taken meanwhile is passed by and whatever holds it is
  // left alone. Nothing when no name is free or `make` fails otherwise.
  static std::optional<TemporaryTarget> made(std::string_view target_path,
                                             const std::function<bool(const std::string& path)>& make);
  // The same, made and opened for writing in a slot of `slots` (its number in `slot`).
  static std::optional<TemporaryTarget> openedIn(profile::FileSlots& slots, std::string_view target_path, int& slot);

  TemporaryTarget(TemporaryTarget&& other) noexcept;
  TemporaryTarget& operator=(TemporaryTarget&&) = delete;
  TemporaryTarget(const TemporaryTarget&) = delete;
  ~TemporaryTarget();

  const std::string& path() const { return temporary_path_; }
  const std::string& target() const { return target_path_; }
  // Moves the finished file over the target; false (and the temporary file deleted later)
  // when that fails.
  bool commit();
  // Gives the finished file the target's name only when no file of that name exists; false
  // (the existing file untouched, the temporary file deleted later) otherwise.
  bool commitAsNew();

 private:
  TemporaryTarget(std::string temporary_path, std::string target_path)
      : temporary_path_(std::move(temporary_path)), target_path_(std::move(target_path)) {}

  std::string temporary_path_;
  std::string target_path_;
  bool done_ = false;
};

// The directory part of a DOS path, with its closing backslash ("" for a bare name).
std::string DirectoryOf(std::string_view path);

// True when `name` stays inside the directory it is joined to: not empty, no drive, not
// starting with a backslash or slash, no ".." part.
bool StaysInsideDirectory(std::string_view name);

}  // namespace install::engine
