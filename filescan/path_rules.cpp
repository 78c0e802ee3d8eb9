/*
 * Helpers that the browse dialog applies to typed and listed paths: splitting a path, testing for
 * a directory, trimming for display, taking pattern extensions, and cleaning up case and blanks.
 * Only namesDirectoryOrDrive touches the file system, and it puts the drive's current directory
 * back before it returns.
 */
#include "filescan/path_rules.h"

#include "platform/kernel/dospath.h"

#include <algorithm>
#include <cctype>

namespace filescan {

namespace {

constexpr std::size_t kDosNameChars = 12;
constexpr std::size_t kDirectoryTestLimit = 127;

bool isDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// "c:" or "c:\".
bool isDriveOnly(const std::string& path) {
  return (path.size() == 2 || (path.size() == 3 && path[2] == '\\')) && isDriveLetter(path[0]) && path[1] == ':';
}

// Tries the directory as its drive's current one and puts the drive's own back at once.
bool canBeMadeCurrent(const std::string& path) {
  const bool onDrive = path.size() >= 2 && path[1] == ':';
  // Drive 1 is A:, so "c:..." gives 3; a path without a drive letter uses 0, the current drive.
  const int drive = onDrive ? std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1 : 0;
  char previous[260] = {};
  if (px::dos::_getdcwd(drive, previous, sizeof previous) == nullptr) return false;
  // A chdir that fails leaves the current directory unchanged, so there is nothing to restore.
  if (px::dos::chdir(path.c_str()) != 0) return false;
  px::dos::chdir(previous);
  return true;
}

}  // namespace

SplitPath splitPath(const std::string& path) {
  // Only the last 12 characters are searched. For "c:\abcdefghijklmnop" (19 characters) none of
  // them is a separator, so the directory is "c:\abcd" with an added '\' and the name is
  // "efghijklmnop".
  const std::size_t from = path.size() > kDosNameChars ? path.size() - kDosNameChars : 0;
  std::size_t at = std::string::npos;
  for (std::size_t i = path.size(); i > from; --i) {
    if (path[i - 1] == ':' || path[i - 1] == '\\') {
      at = i - 1;
      break;
    }
  }
  SplitPath split;
  if (at == std::string::npos) {
    split.directory = path.substr(0, from);
    split.name = path.substr(from);
  } else {
    split.directory = path.substr(0, at + 1);
    // When a separator is found, the name after it is also cut to 12 characters.
    split.name = path.substr(at + 1, kDosNameChars);
  }
  // A directory found by the search already ends in its separator, so only the directory left by
  // the no-separator case gets one added here.
  if (!split.directory.empty() && split.directory.back() != '\\' && split.directory.back() != ':')
    split.directory += '\\';
  return split;
}

bool namesDirectoryOrDrive(const std::string& path) {
  if (path.empty() || path.size() >= kDirectoryTestLimit) return false;
  // Wildcards are rejected before chdir is tried, so a pattern is never taken for a directory.
  if (path.find_first_of("*?") != std::string::npos) return false;
  if (isDriveOnly(path)) return true;
  return canBeMadeCurrent(path);
}

std::string withoutTrailingSlash(const std::string& directory) {
  // Roots keep their '\': "c:\" stays as it is, while "c:\snd\" becomes "c:\snd".
  const bool root = directory == "\\" || (directory.size() == 3 && directory[1] == ':' && directory[2] == '\\');
  if (root || directory.empty() || directory.back() != '\\') return directory;
  return directory.substr(0, directory.size() - 1);
}

std::string patternExtension(const std::string& pattern) {
  const std::size_t dot = pattern.rfind('.');
  return dot == std::string::npos ? std::string() : pattern.substr(dot);
}

std::string patternForName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // Searching from position 1 ignores a leading dot, so ".cfg" and an empty name give "*.*".
  // "drum.wave" gives "*.wav", the dot and three characters.
  if (name.find('.', 1) == std::string::npos) return "*.*";
  return "*" + name.substr(dot, 4);
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trimBlanks(const std::string& text) {
  // Only spaces are trimmed: "  drum  " becomes "drum", but a tab stays.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace filescan
