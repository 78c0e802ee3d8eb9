#include "filescan/accept.h"

#include "filescan/boxes.h"
#include "filescan/browse_list.h"
#include "filescan/path_rules.h"
#include "filescan/resources.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/files.h"
#include "platform/kernel/strings.h"
#include "platform/user/dialogs/dialogs.h"

#include <vector>

namespace filescan {

namespace {

constexpr UINT kDirectoriesAndDrives = DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE;
constexpr std::size_t kLongestPattern = 31;
constexpr std::size_t kDosNameChars = 12;

std::string editText(HWND dialog) {
  char text[256] = {};
  GetDlgItemText(dialog, IDC_NAME, text, sizeof text);
  return text;
}

void setEditText(HWND dialog, const std::string& text) { SetDlgItemText(dialog, IDC_NAME, text.c_str()); }

void selectEdit(HWND dialog) {
  SetFocus(GetDlgItem(dialog, IDC_NAME));
  SendDlgItemMessage(dialog, IDC_NAME, EM_SETSEL, 0, MAKELONG(0, -1));
}

bool hasWildcard(const std::string& text) { return text.find_first_of("?*") != std::string::npos; }
bool hasPath(const std::string& text) {
  return text.find("..") != std::string::npos || text.find_first_of("\\:") != std::string::npos;
}
// A '.' that is the first character or not preceded by another '.'.
bool hasExtension(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '.' && (i == 0 || text[i - 1] != '.')) return true;
  return false;
}

bool isCurrentRoot() {
  char directory[260] = {};
  if (!px::dos::getcwd(directory, sizeof directory)) return false;
  const std::string current = directory;
  return current.size() == 3 && current[1] == ':' && current[2] == '\\';
}

std::string currentDirectoryWithSlash() {
  char directory[260] = {};
  std::string current = px::dos::getcwd(directory, sizeof directory) ? directory : "";
  if (!current.empty() && current.back() != '\\') current += '\\';
  return current;
}

// The file's fully qualified name, ANSI and lower case, when it exists.
std::optional<std::string> existingFile(const std::string& path) {
  char oem[260] = {};
  AnsiToOem(path.c_str(), oem);
  OFSTRUCT info{};
  if (OpenFile(oem, &info, OF_EXIST | OF_SHARE_DENY_NONE) == HFILE_ERROR) return std::nullopt;
  char ansi[sizeof info.szPathName + 1] = {};
  OemToAnsi(info.szPathName, ansi);
  return lowerCase(ansi);
}

void setPattern(BrowseState& state, const std::string& pattern) { state.pattern = pattern.substr(0, kLongestPattern); }

// A pattern typed without a path: list the current directory with it.
void acceptPattern(HWND dialog, BrowseState& state, std::string text) {
  if (!hasExtension(text)) text += patternExtension(state.pattern);
  text = lowerCase(text);
  setEditText(dialog, text);
  setPattern(state, text);
  refresh(dialog, state);
}

// A pattern with a path: list that directory with it.
void acceptPatternInDirectory(HWND dialog, BrowseState& state, std::string text) {
  if (!hasExtension(text)) text += patternExtension(state.pattern);
  const SplitPath split = splitPath(text);
  if (!listDirectories(dialog, split.directory)) {
    warningBox(dialog, state, IDS_NO_PATH_FOR_PATTERN, split.directory);
    return;
  }
  setEditText(dialog, lowerCase(split.name));
  setPattern(state, lowerCase(split.name));
  refresh(dialog, state);
}

// No file there: box 609, OK off, and the name looked for becomes the pattern.
void notFound(HWND dialog, BrowseState& state, const std::string& typed, const std::string& lookedFor) {
  errorBoxWith(dialog, state, IDS_NO_PATH, typed);
  EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  if (isCurrentRoot() && typed == "..") {
    setEditText(dialog, state.pattern);
    return;
  }
  const std::size_t cut = lookedFor.find_last_of(":\\");
  const std::string last = cut == std::string::npos ? lookedFor : lookedFor.substr(cut + 1);
  setPattern(state, lowerCase(last.substr(0, kDosNameChars)));
}

// The files OK looks for, in order; the last is the one a failed search names. A name taken
// from the file list stands as it is (a file without an extension is listed under "*.*"). A
// name typed without an extension gets the pattern's; when that is itself a wildcard, such as
// ".*", the name as it stands is looked for first, so that a file without an extension can
// still be chosen by typing its name.
std::vector<std::string> filesToLookFor(const BrowseState& state, const std::string& typed) {
  const std::string directory = hasPath(typed) ? std::string() : currentDirectoryWithSlash();
  const bool fromList = !state.chosen.empty() && typed == trimBlanks(state.chosen);
  const std::string extension = patternExtension(state.pattern);
  if (fromList || hasExtension(typed) || typed.back() == '\\' || typed.back() == '.') return {directory + typed};
  if (hasWildcard(extension)) return {directory + typed, directory + typed + extension};
  return {directory + typed + extension};
}

}  // namespace

bool listDirectories(HWND dialog, const std::string& path, std::string* namePart) {
  std::vector<char> spec(path.begin(), path.end());
  spec.resize(std::max<std::size_t>(spec.size() + 1, 260), '\0');
  if (!DlgDirList(dialog, spec.data(), IDC_DIRECTORIES, IDC_DIRECTORY, kDirectoriesAndDrives)) return false;
  if (namePart) *namePart = spec.data();
  SetDlgItemText(dialog, IDC_DIRECTORY, shownDirectory(currentDirectoryWithSlash()).c_str());
  return true;
}

int accept(HWND dialog, BrowseState& state) {
  const std::string typed = trimBlanks(editText(dialog));
  if (typed.empty()) return 0;
  const bool wildcard = hasWildcard(typed);
  const bool path = hasPath(typed);
  if (wildcard && !path) {
    acceptPattern(dialog, state, typed);
  } else if (wildcard) {
    acceptPatternInDirectory(dialog, state, typed);
  } else {
    const std::vector<std::string> files = filesToLookFor(state, typed);
    for (const std::string& file : files) {
      if (const auto found = existingFile(file)) {
        library().lastAccepted = *found;
        return 1;
      }
    }
    if (namesDirectoryOrDrive(typed)) {
      listDirectories(dialog, typed);
      refresh(dialog, state);
      setEditText(dialog, state.pattern);
    } else {
      notFound(dialog, state, typed, files.back());
    }
  }
  selectEdit(dialog);
  return 0;
}

void scanTree(HWND dialog, BrowseState& state) {
  const std::string typed = editText(dialog);
  const SplitPath split = splitPath(lowerCase(typed));
  std::string name = split.name;
  if (name.empty()) {
    name = state.pattern;
  } else if (name.find('.') == std::string::npos) {
    name += patternExtension(state.pattern);
  }
  if (!split.directory.empty() && !listDirectories(dialog, split.directory)) {
    warningBox(dialog, state, IDS_NO_PATH, typed);
    return;
  }
  setPattern(state, name);
  setEditText(dialog, name);
  library().recursive = true;
  refresh(dialog, state);
  library().recursive = false;
  SetDlgItemText(dialog, IDC_DIRECTORY, shownDirectory(currentDirectoryWithSlash()).c_str());
}

void directorySelected(HWND dialog, BrowseState& state) {
  const std::string typed = editText(dialog);
  if (typed == "..") return;
  if (typed.empty()) {
    state.pattern = "*" + patternExtension(state.pattern);
  } else {
    std::string name = splitPath(typed).name;
    if (name.find('.') == std::string::npos) name += patternExtension(state.pattern);
    setPattern(state, name);
  }
  char selected[260] = {};
  DlgDirSelect(dialog, selected, IDC_DIRECTORIES);
  setEditText(dialog, lowerCase(selected + state.pattern));
}

void directoryOpened(HWND dialog, BrowseState& state) {
  const std::string typed = editText(dialog);
  const std::string spec = hasWildcard(typed) ? typed : splitPath(typed).directory;
  std::string name;
  if (!listDirectories(dialog, spec, &name)) return;
  setEditText(dialog, lowerCase(name));
  refresh(dialog, state);
}

}  // namespace filescan
