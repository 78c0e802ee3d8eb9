// LB_DIR: a DOS directory listing in a list box, as Windows 3.1 writes it: file names in
// lower case, "[name]" for directories ("[..]" below a root), "[-c-]" for drives.
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/common.h"
#include "platform/user/controls/listbox.h"

namespace px::user::controls {

namespace {

// Lowers the copy in place through AnsiLowerBuff, so DOS's upper-case names come back in the
// list's lower case, as in "README.TXT" to "readme.txt".
std::string lower(std::string text) {
  AnsiLowerBuff(text.data(), static_cast<UINT>(text.size()));
  return text;
}

// The directory part of a spec, with its trailing separator ("C:\SND\" of "C:\SND\*.WAV").
std::string directoryOf(const std::string& spec) {
  // Splits at the last backslash or colon, so "A:*.*" gives "A:" and a bare pattern such as
  // "*.WAV" gives an empty string, meaning the current directory.
  const std::size_t cut = spec.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : spec.substr(0, cut + 1);
}

// Collects LB_ADDSTRING results; once the list reports LB_ERRSPACE every later add is skipped, and
// `last` keeps the index of the last string that went in, or LB_ERR if none did.
struct Lister {
  HWND list;
  LRESULT last = LB_ERR;
  bool full = false;

  void add(const std::string& text) {
    if (full) return;
    const LRESULT r = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (r == LB_ERRSPACE) full = true;
    else last = r;
  }
};

// What the DDL_* attributes admit of a file found with `attrib`.
bool admits(UINT attributes, unsigned attrib) {
  // Subdirectories are never listed as files; listDirectories adds them in brackets.
  if (attrib & px::dos::_A_SUBDIR) return false;
  const unsigned special = attrib & (px::dos::_A_HIDDEN | px::dos::_A_SYSTEM);
  if ((attrib & px::dos::_A_HIDDEN) && !(attributes & DDL_HIDDEN)) return false;
  if ((attrib & px::dos::_A_SYSTEM) && !(attributes & DDL_SYSTEM)) return false;
  // Without DDL_EXCLUSIVE every file that passed the hidden and system checks is admitted; with it
  // a file must carry an attribute that was asked for, so DDL_EXCLUSIVE|DDL_READONLY admits a
  // read-only file but drops a plain archived one.
  if (!(attributes & DDL_EXCLUSIVE)) return true;
  return ((attrib & px::dos::_A_RDONLY) && (attributes & DDL_READONLY)) ||
         ((attrib & px::dos::_A_ARCH) && (attributes & DDL_ARCHIVE)) || (special && (attributes & (DDL_HIDDEN | DDL_SYSTEM)));
}

bool listFiles(Lister& out, UINT attributes, const std::string& spec) {
  px::dos::find_t found;
  // Read-only and archive files are always searched for; hidden and system ones only when asked,
  // and admits() still filters what is found.
  unsigned dosAttributes = px::dos::_A_RDONLY | px::dos::_A_ARCH;
  if (attributes & DDL_HIDDEN) dosAttributes |= px::dos::_A_HIDDEN;
  if (attributes & DDL_SYSTEM) dosAttributes |= px::dos::_A_SYSTEM;
  unsigned r = px::dos::_dos_findfirst(spec.c_str(), dosAttributes, &found);
  // These two results of the first search fail the whole call with LB_ERR; any other non-zero
  // result just ends the loop, so a pattern that matches nothing still counts as success.
  if (r == 3 || r == 21) return false;
  for (; r == 0; r = px::dos::_dos_findnext(&found))
    if (admits(attributes, static_cast<unsigned char>(found.attrib))) out.add(lower(found.name));
  return true;
}

bool listDirectories(Lister& out, const std::string& spec) {
  px::dos::find_t found;
  // The spec's own pattern is ignored here: "C:\SND\*.WAV" lists every subdirectory of "C:\SND\".
  const std::string all = directoryOf(spec) + "*.*";
  unsigned r = px::dos::_dos_findfirst(all.c_str(), px::dos::_A_SUBDIR, &found);
  if (r == 3 || r == 21) return false;
  for (; r == 0; r = px::dos::_dos_findnext(&found)) {
    const std::string name = found.name;
    // "." is dropped and ".." kept, which gives the "[..]" entry below a root.
    if ((found.attrib & px::dos::_A_SUBDIR) && name != ".") out.add("[" + lower(name) + "]");
  }
  return true;
}

void listDrives(Lister& out) {
  for (char letter : px::mappedDrives()) {
    // OR-ing 0x20 turns an upper-case ASCII letter into lower case, so 'C' becomes "[-c-]".
    const char drive[] = {'[', '-', static_cast<char>(letter | 0x20), '-', ']', 0};
    out.add(drive);
  }
}

}  // namespace

LRESULT addDirectory(HWND list, UINT attributes, const std::string& givenSpec) {
  // An empty spec lists everything in the current directory.
  const std::string spec = givenSpec.empty() ? "*.*" : givenSpec;
  Lister out{list};
  // With DDL_EXCLUSIVE alone, or with only DDL_DIRECTORY or DDL_DRIVES, no files are listed.
  const bool filesWanted = !(attributes & DDL_EXCLUSIVE) || (attributes & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE));
  if (filesWanted && !listFiles(out, attributes, spec)) return LB_ERR;
  if ((attributes & DDL_DIRECTORY) && !listDirectories(out, spec)) return LB_ERR;
  if (attributes & DDL_DRIVES) listDrives(out);
  // Files come first, then directories, then drives, so `last` is the index of the final entry; a
  // list that filled up at any stage reports LB_ERRSPACE even though earlier items stay added.
  return out.full ? LB_ERRSPACE : out.last;
}

}  // namespace px::user::controls
