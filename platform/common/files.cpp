// File services: sized temporary files and drive free space.
#include "platform/common/common.h"
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/files.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kMaxPathChars = 127;
constexpr LONG kMaxFreeBytes = 0x7FFFFFFE;

// A new, empty file in the TEMP directory ("" when none could be made).
std::string freshTempName() {
  char path[144];
  if (GetTempFileName(0, "CMN", 0, path) == 0) return {};
  return path;
}

void removeFile(const std::string& path) {
  OFSTRUCT of;
  OpenFile(path.c_str(), &of, OF_DELETE);
}

// Makes the file `size_bytes` long at once (its contents read as zeros), as a write of no
// bytes at that position does; false when the drive has no room for it.
bool extendTo(HFILE file, DWORD size_bytes) {
  if (_llseek(file, static_cast<LONG>(size_bytes), 0) != static_cast<LONG>(size_bytes)) return false;
  return _lwrite(file, "", 0) == 0;
}

int logTempFile(DWORD size_bytes, const std::string& path, int result) {
  px::eventLog().add("common.tempfile", {{"size", static_cast<unsigned long>(size_bytes)}, {"path", path}, {"result", result}});
  return result;
}

}  // namespace

int CreateSizedTempFile(HINSTANCE, LPSTR path, DWORD size_bytes) {
  if (!path) return 0;
  path[0] = '\0';
  if (px::failures().shouldFail("common.tempfile", size_bytes)) return logTempFile(size_bytes, "", 0);
  if (px::driveFreeBytes('C') < size_bytes) return logTempFile(size_bytes, "", 0);
  const std::string name = freshTempName();
  if (name.empty()) return logTempFile(size_bytes, name, 0);
  const HFILE file = name.size() > kMaxPathChars ? HFILE_ERROR : _lopen(name.c_str(), OF_READWRITE);
  const bool filled = file != HFILE_ERROR && extendTo(file, size_bytes);
  const bool closed = file != HFILE_ERROR && _lclose(file) != HFILE_ERROR;
  if (!filled || !closed) {
    removeFile(name);
    return logTempFile(size_bytes, name, 0);
  }
  std::strcpy(path, name.c_str());
  return logTempFile(size_bytes, name, 1);
}

LONG GetDriveFreeBytes(int drive) {
  if (drive < 1 || drive > 26) return -1;
  const char letter = static_cast<char>('A' + drive - 1);
  const px::Drive* found = px::findDrive(letter);
  if (!found || !found->media) return -1;
  const std::uint64_t free_bytes = px::driveFreeBytes(letter);
  return static_cast<LONG>(std::min<std::uint64_t>(free_bytes, kMaxFreeBytes));
}
