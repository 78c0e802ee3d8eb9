// The directory scan of the browse dialog: a directory's own files in DOS directory order,
// then, for a recursive scan, each subdirectory's tree depth first. Entries keep their whole
// directory; the path stack grows as deep as the tree goes; the scan stops where the
// 128-character search path, the 114-character directory and the 73,728-character total say.
#pragma once

#include "filescan/file_entry.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace filescan {

inline constexpr std::size_t kLongestSearchPath = 127;   // 128 or more asks the user
inline constexpr std::size_t kLongestScanDirectory = 114;
inline constexpr std::size_t kNameTotalLimit = 73'728;   // 0x12000

// What the scan asks of its dialog.
struct ScanHooks {
  std::function<bool()> escapePressed;                           // true: stop now
  std::function<bool(const std::string& path)> continueLongPath;  // box 1025: true = Yes
  std::function<void()> directoryTooLong;                         // box 204
  std::function<void(const std::string& directory, std::size_t count)> progress;
  // Where each entry goes (0 stored, non-zero: stop the scan with that result); without it
  // the scanner keeps the entries itself.
  std::function<int(const FileEntry& entry)> store;
};

class Scanner {
 public:
  explicit Scanner(ScanHooks hooks, bool capTotal = true) : hooks_(std::move(hooks)), capTotal_(capTotal) {}

  // Scans `searchPath` (a directory and a pattern, "C:\SND\*.WAV"); 0 when it ran to its end,
  // 1 when it stopped (Escape, No, a directory too long, the total reached), or what the
  // store answered when it refused an entry.
  int scan(const std::string& searchPath, bool recursive);

  const std::deque<FileEntry>& entries() const { return entries_; }
  std::size_t found() const { return found_; }
  std::size_t runningTotal() const { return total_; }

 private:
  int scanPath(const std::string& searchPath, bool recursive);
  int addEntry(const std::string& searchPath, const std::string& directory, std::string_view foundName, DWORD size,
               WORD date, WORD time);
  bool escape() const { return hooks_.escapePressed && hooks_.escapePressed(); }

  ScanHooks hooks_;
  bool capTotal_;
  FileEntry scratch_;              // the entry being added
  std::deque<FileEntry> entries_;  // grows without moving what it holds
  std::size_t total_ = 0;
  std::size_t found_ = 0;
};

// The directory part of a path: up to and including its last ':' or '\'.
std::string directoryOf(const std::string& path);
// The last part of a search path in 8.3 form: up to 8 characters before a '.', then the '.'
// and the rest, 12 characters in all.
std::string shortPattern(const std::string& searchPath);

}  // namespace filescan
