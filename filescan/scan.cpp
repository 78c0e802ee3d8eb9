/*
 * Finds a pattern's files in one directory with DOS findfirst/findnext and, when the scan is
 * recursive, descends into each subdirectory depth first with the same 8.3 pattern. addEntry turns
 * each find record into a FileEntry, counts it, and either keeps it in the deque or gives it to
 * the store hook. Any non-zero stop, from Escape, a refused long path, a too-long directory, the
 * store or the total cap, is passed straight up through every level.
 */
#include "filescan/scan.h"

#include "platform/kernel/dosfiles.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace filescan {

namespace {

// Attribute 0 asks find for ordinary files only, leaving out directories, hidden files and system
// files.
constexpr unsigned kOrdinaryFiles = 0;

// The name in a find record, as it stands there.
std::string_view foundName(const px::dos::find_t& found) { return {found.name, strnlen(found.name, sizeof found.name)}; }

std::string lastPart(const std::string& path) { return path.substr(directoryOf(path).size()); }

}  // namespace

std::string directoryOf(const std::string& path) {
  const std::size_t at = path.find_last_of(":\\");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// For example, "c:\snd\longername.wave" gives "longerna.wave", which is cut to 12 characters as
// "longerna.wav".
std::string shortPattern(const std::string& searchPath) {
  const std::string last = lastPart(searchPath);
  const std::size_t dot = last.find('.');
  const std::string base = last.substr(0, std::min<std::size_t>(dot == std::string::npos ? last.size() : dot, 8));
  const std::string rest = dot == std::string::npos ? std::string() : last.substr(dot);
  return (base + rest).substr(0, 12);
}

int Scanner::scan(const std::string& searchPath, bool recursive) { return scanPath(searchPath, recursive); }

int Scanner::addEntry(const std::string& searchPath, const std::string& directory, std::string_view foundName,
                      DWORD size, WORD date, WORD time) {
  FileEntry& e = scratch_;  // its strings keep their room from entry to entry
  e.directory = directory;
  // Each entry charges its search path and its name to the total: "c:\snd\*.wav" and "drum.wav"
  // add 12 + 8 = 20.
  total_ += searchPath.size() + foundName.size();
  const std::size_t dot = foundName.rfind('.');
  if (dot == std::string::npos) {
    e.name = foundName;
    e.extension.clear();
  } else {
    // The name keeps its dot and the extension keeps at most three characters, so "drum.wav" gives
    // "drum." and "wav".
    e.name.assign(foundName.substr(0, dot + 1));
    e.extension.assign(foundName.substr(dot + 1, 3));
  }
  e.size = size;
  e.date = date;
  e.time = time;
  if (hooks_.store) {
    if (const int refused = hooks_.store(e)) return refused;
  } else {
    entries_.push_back(e);
  }
  ++found_;
  return capTotal_ && total_ >= kNameTotalLimit ? 1 : 0;
}

int Scanner::scanPath(const std::string& searchPath, bool recursive) {
  if (searchPath.empty() || searchPath.size() > kLongestSearchPath)
    return hooks_.continueLongPath && hooks_.continueLongPath(searchPath) ? 0 : 1;
  const std::string directory = directoryOf(searchPath);
  if (hooks_.progress) hooks_.progress(directory, found_);

  px::dos::find_t found;
  for (unsigned error = px::dos::_dos_findfirst(searchPath.c_str(), kOrdinaryFiles, &found); error == 0;
       error = px::dos::_dos_findnext(&found)) {
    // Escape is checked before each entry is added, so a key pressed while entry n + 1 is handed
    // out leaves n entries.
    if (escape()) return 1;
    if (const int stop = addEntry(searchPath, directory, foundName(found), found.size, found.wr_date, found.wr_time))
      return stop;
  }
  if (!recursive) return 0;

  const std::string pattern = shortPattern(searchPath);
  // This length test comes after the directory's own files, so a directory of more than 114
  // characters still lists them before the scan stops.
  if (directory.size() > kLongestScanDirectory) {
    if (hooks_.directoryTooLong) hooks_.directoryTooLong();
    return 1;
  }
  const std::string everything = directory + "*.*";
  for (unsigned error = px::dos::_dos_findfirst(everything.c_str(), px::dos::_A_SUBDIR, &found); error == 0;
       error = px::dos::_dos_findnext(&found)) {
    if (escape()) return 1;
    const std::string_view name = foundName(found);
    if (name.empty() || name[0] == '.') continue;
    // What the find record calls a plain file is one; anything else has its attributes
    // queried by path, and one that cannot be queried is scanned as a directory.
    if ((found.attrib & px::dos::_A_SUBDIR) == 0) continue;
    const std::string child = directory + std::string(name);
    unsigned attributes = 0;
    // A query that fails, as for a subdirectory removed during the scan, counts as a directory;
    // its findfirst then fails and adds nothing.
    const bool isDirectory = px::dos::_dos_getfileattr(child.c_str(), &attributes) != 0 || (attributes & px::dos::_A_SUBDIR);
    if (!isDirectory) continue;
    if (const int stop = scanPath(child + "\\" + pattern, true)) return stop;
  }
  return 0;
}

}  // namespace filescan
