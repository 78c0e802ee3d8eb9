/*
 * Gives each name a 16-bit number that is the same for any spelling of it in another case.
 * AtomTable holds the names of one table, keyed by their CP1252 upper-casing; the global table
 * lives in the machine's state, and the local table lives in the current task or, with no task, in
 * the driver. The readAtomName, addAtom, findAtom, deleteAtom and atomName helpers handle integer
 * atoms and argument checks, so the exported functions only choose a table.
 */
#include "platform/kernel/atoms.h"

#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/codepages.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace px {
namespace {

// strnlen reads at most one character past this, so a longer name shows up as 256 characters and
// is rejected.
constexpr std::size_t kMaxAtomNameChars = 255;
// Integer atoms run from 1 to 0xBFFF, just below the first string atom.
constexpr ATOM kLastIntegerAtom = kFirstStringAtom - 1;

class AtomTable {
 public:
  // The atom of `name`, made or referenced once more; 0 when the name space is full.
  ATOM add(std::string_view name, bool permanent) {
    // The key is the upper-cased name, so "Foo" and "FOO" find the same entry; the entry keeps the
    // caller's spelling.
    const std::string key = cp1252UpperCase(name);
    auto known = byKey_.find(key);
    if (known != byKey_.end()) {
      Entry& entry = byValue_[known->second];
      // A key that outlives its atom takes back its old value, spelled as this add gives it.
      if (!entry.live()) entry.name = std::string(name);
      ++entry.references;
      // Once any add is permanent the entry stays live, whatever is released later.
      entry.permanent = entry.permanent || permanent;
      return known->second;
    }
    // next_ becomes 0 after 0xFFFF is handed out, so the run has 0x4000 string values in all and
    // none is reused.
    if (next_ == 0) return 0;  // every value of the run has been given out
    const ATOM value = next_;
    next_ = value == 0xFFFF ? 0 : static_cast<ATOM>(value + 1);
    byKey_.emplace(key, value);
    byValue_.emplace(value, Entry{std::string(name), 1, permanent});
    return value;
  }

  ATOM find(std::string_view name) const {
    auto known = byKey_.find(cp1252UpperCase(name));
    // at() cannot throw, since every key in byKey_ was put in byValue_ by the same add.
    if (known == byKey_.end() || !byValue_.at(known->second).live()) return 0;
    return known->second;
  }

  // Drops one reference; false when the atom is not live.
  bool release(ATOM atom) {
    auto it = byValue_.find(atom);
    if (it == byValue_.end() || !it->second.live()) return false;
    // A permanent entry may have no references left and still be live; the count then stays at 0.
    if (it->second.references > 0) --it->second.references;
    return true;
  }

  const std::string* name(ATOM atom) const {
    auto it = byValue_.find(atom);
    return it == byValue_.end() || !it->second.live() ? nullptr : &it->second.name;
  }

 private:
  struct Entry {
    std::string name;       // spelling of the first add since the atom became live
    unsigned references = 0;
    bool permanent = false;  // registered messages and clipboard formats
    // A dead entry stays in both maps so its value is never given to another name.
    bool live() const { return references > 0 || permanent; }
  };
  std::map<std::string, ATOM> byKey_;  // upper-cased name -> value, kept after deletion
  std::map<ATOM, Entry> byValue_;
  ATOM next_ = kFirstStringAtom;
};

struct GlobalAtoms {
  AtomTable table;
};

// The driver's own local table (tests calling from outside any task).
struct DriverLocalAtoms {
  AtomTable table;
};

struct TaskLocalAtoms {
  AtomTable table;
};

AtomTable& globalTable() { return machine().state<GlobalAtoms>().table; }

// A call from outside any task uses the driver's table.
AtomTable& localTable() {
  Task* task = scheduler().currentTask();
  return task == nullptr ? machine().state<DriverLocalAtoms>().table : task->data<TaskLocalAtoms>().table;
}

// How an atom argument reads: an integer atom, a string name, or nothing valid.
struct AtomName {
  ATOM integer = 0;
  std::string_view text;
  bool valid = false;
};

// A null name gives the default, which is not valid.
AtomName readAtomName(LPCSTR name) {
  if (name == nullptr) return {};
  if (IS_INTRESOURCE(name)) {
    const WORD value = RESOURCE_ID(name);
    // MAKEINTATOM(0) and values from 0xC000 up are not valid integer atoms.
    return {value, {}, value >= 1 && value <= kLastIntegerAtom};
  }
  const std::string_view text(name, strnlen(name, kMaxAtomNameChars + 1));
  // Only '#' followed by one or more digits is numeric; "#" alone or "#12a" is an ordinary name.
  if (text.size() > 1 && text[0] == '#' && text.find_first_not_of("0123456789", 1) == std::string_view::npos) {
    unsigned long value = 0;
    // The value stops at 0x10000, so a long digit string cannot overflow and is rejected: "#123"
    // gives 123, while "#0" and "#49152" are invalid.
    for (char c : text.substr(1)) value = std::min(value * 10 + (c - '0'), 0x10000ul);
    return {static_cast<ATOM>(value), {}, value >= 1 && value <= kLastIntegerAtom};
  }
  return {0, text, !text.empty() && text.size() <= kMaxAtomNameChars};
}

ATOM addAtom(AtomTable& table, LPCSTR name, bool permanent) {
  const AtomName atom = readAtomName(name);
  if (!atom.valid) return 0;
  // An integer atom is returned as it is, and no table is touched.
  return atom.integer != 0 ? atom.integer : table.add(atom.text, permanent);
}

ATOM findAtom(const AtomTable& table, LPCSTR name) {
  const AtomName atom = readAtomName(name);
  if (!atom.valid) return 0;
  return atom.integer != 0 ? atom.integer : table.find(atom.text);
}

ATOM deleteAtom(AtomTable& table, ATOM atom) {
  // Deleting an integer atom does nothing and reports success.
  if (atom >= 1 && atom < kFirstStringAtom) return 0;
  return table.release(atom) ? 0 : atom;
}

UINT registerName(LPCSTR name) {
  const AtomName atom = readAtomName(name);
  // Registered values are always permanent global string atoms, so they share a space with
  // GlobalAddAtom.
  if (!atom.valid || atom.integer != 0) return 0;  // only names: the numbers below 0xC000 are Windows' own
  return globalTable().add(atom.text, true);
}

UINT atomName(const AtomTable& table, ATOM atom, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  std::string text;
  // An integer atom reads back as "#" and its decimal number, for example "#123".
  if (atom >= 1 && atom < kFirstStringAtom) {
    text = "#" + std::to_string(atom);
  } else if (const std::string* name = table.name(atom)) {
    text = *name;
  }
  // The text is cut to leave room for the NUL: a size of 4 and the name "Hello" give "Hel" and
  // return 3. An unknown or dead atom gives an empty string and 0.
  const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(size - 1));
  text.copy(buffer, copied);
  buffer[copied] = 0;
  return static_cast<UINT>(copied);
}

}  // namespace
}  // namespace px

ATOM GlobalAddAtom(LPCSTR name) { return px::addAtom(px::globalTable(), name, false); }
ATOM GlobalFindAtom(LPCSTR name) { return px::findAtom(px::globalTable(), name); }
ATOM GlobalDeleteAtom(ATOM atom) { return px::deleteAtom(px::globalTable(), atom); }
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) { return px::atomName(px::globalTable(), atom, buffer, size); }

UINT RegisterWindowMessage(LPCSTR name) { return px::registerName(name); }
UINT RegisterClipboardFormat(LPCSTR name) { return px::registerName(name); }

// The tables are maps that grow as needed, so the size hint is ignored.
BOOL InitAtomTable(int) { return TRUE; }
ATOM AddAtom(LPCSTR name) { return px::addAtom(px::localTable(), name, false); }
ATOM FindAtom(LPCSTR name) { return px::findAtom(px::localTable(), name); }
ATOM DeleteAtom(ATOM atom) { return px::deleteAtom(px::localTable(), atom); }
UINT GetAtomName(ATOM atom, LPSTR buffer, int size) { return px::atomName(px::localTable(), atom, buffer, size); }
