// Directory lists in dialogs: DlgDirList moves to the path pattern's directory, fills a list box (or a
// combo box) through its own LB_DIR/CB_DIR with Windows' "[dir]" and "[-c-]" entries, shows the
// current directory in lower case, and leaves only the name part in the pattern; DlgDirSelect turns
// the selection back into "name\", "c:" or a file name.
#include "platform/kernel/dospath.h"
#include "platform/kernel/shortnames.h"
#include "platform/user/controls/itemtext.h"
#include "platform/user/dialogs/dialogstate.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace px::user {

namespace {

using px::shortnames::hasWildcards;

constexpr const char* kAllFiles = "*.*";
constexpr std::size_t kMaxSpecChars = 128;

struct ListMessages {
  UINT reset;
  UINT dir;
  UINT getCurrent;
  std::string (*itemText)(HWND, int);   // sized by the item's own length
};

constexpr ListMessages kListBox{LB_RESETCONTENT, LB_DIR, LB_GETCURSEL, listBoxItemText};
constexpr ListMessages kComboBox{CB_RESETCONTENT, CB_DIR, CB_GETCURSEL, comboBoxItemText};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

struct SplitSpec {
  std::string directory;  // "" when the pattern names no directory
  std::string name;       // the file pattern
};

// "C:\WAVES\*.WAV" -> ("C:\WAVES", "*.WAV"); "D:" -> ("D:", "*.*"); "SUB" (a directory) ->
// ("SUB", "*.*"); "*.WAV" -> ("", "*.WAV").
SplitSpec splitSpec(const std::string& spec) {
  if (spec.empty()) return {"", kAllFiles};
  if (!hasWildcards(spec) && (spec.size() == 2 && spec[1] == ':')) return {spec, kAllFiles};
  if (!hasWildcards(spec)) {
    // A bare directory name (or path) means its whole listing.
    const std::string saved = currentDirectory();
    if (changeDirectory(spec) == 0) {
      changeDirectory(saved);
      return {spec, kAllFiles};
    }
  }
  const std::size_t cut = spec.find_last_of("\\:");
  if (cut == std::string::npos) return {"", spec};
  std::string directory = spec.substr(0, cut + 1);
  std::string name = spec.substr(cut + 1);
  if (directory.size() > 1 && directory.back() == '\\' && directory[directory.size() - 2] != ':')
    directory.pop_back();
  return {directory, name.empty() ? kAllFiles : name};
}

bool moveTo(const std::string& directory) {
  if (directory.empty()) return true;
  if (directory.size() >= 2 && directory[1] == ':' &&
      !setCurrentDrive(static_cast<char>(std::toupper(static_cast<unsigned char>(directory[0])))))
    return false;
  if (directory.size() == 2 && directory[1] == ':') return true;
  return changeDirectory(directory) == 0;
}

int dirList(HWND dialog, LPSTR pathSpec, int listId, int staticId, UINT attributes, const ListMessages& messages) {
  if (!IsWindow(dialog) || !pathSpec) return 0;
  const SplitSpec split = splitSpec(pathSpec);
  if (!moveTo(split.directory)) return 0;
  if (listId) {
    const HWND list = GetDlgItem(dialog, listId);
    if (!list) return 0;
    SendMessage(list, messages.reset, 0, 0);
    SendMessage(list, messages.dir, static_cast<WPARAM>(attributes & ~DDL_POSTMSGS),
                reinterpret_cast<LPARAM>(split.name.c_str()));
  }
  if (staticId) SetDlgItemText(dialog, staticId, lower(currentDirectory()).c_str());
  std::strncpy(pathSpec, split.name.c_str(), kMaxSpecChars - 1);
  pathSpec[std::min(split.name.size(), kMaxSpecChars - 1)] = '\0';
  return TRUE;
}

// "[-c-]" -> "c:", "[name]" -> "name\", anything else is a file name.
BOOL selectionToPath(const std::string& item, LPSTR buffer) {
  std::string out = item;
  BOOL isDirectory = FALSE;
  if (item.size() == 5 && item[0] == '[' && item[1] == '-' && item[3] == '-' && item[4] == ']') {
    out = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(item[2])))) + ":";
    isDirectory = TRUE;
  } else if (item.size() >= 2 && item.front() == '[' && item.back() == ']') {
    out = item.substr(1, item.size() - 2) + "\\";
    isDirectory = TRUE;
  }
  // The caller's buffer holds a path of kMaxSpecChars, as DlgDirList's.
  const std::size_t chars = std::min(out.size(), kMaxSpecChars - 1);
  out.copy(buffer, chars);
  buffer[chars] = '\0';
  return isDirectory;
}

BOOL dirSelect(HWND dialog, LPSTR buffer, int listId, const ListMessages& messages) {
  if (!buffer) return FALSE;
  buffer[0] = '\0';
  const HWND list = GetDlgItem(dialog, listId);
  if (!list) return FALSE;
  const LRESULT index = SendMessage(list, messages.getCurrent, 0, 0);
  if (index < 0) return FALSE;
  return selectionToPath(messages.itemText(list, static_cast<int>(index)), buffer);
}

}  // namespace

}  // namespace px::user

using namespace px::user;

int DlgDirList(HWND dialog, LPSTR pathSpec, int listId, int staticId, UINT attributes) {
  return dirList(dialog, pathSpec, listId, staticId, attributes, kListBox);
}

BOOL DlgDirSelect(HWND dialog, LPSTR buffer, int listId) { return dirSelect(dialog, buffer, listId, kListBox); }

int DlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboId, int staticId, UINT attributes) {
  return dirList(dialog, pathSpec, comboId, staticId, attributes, kComboBox);
}

BOOL DlgDirSelectComboBox(HWND dialog, LPSTR buffer, int comboId) {
  return dirSelect(dialog, buffer, comboId, kComboBox);
}
