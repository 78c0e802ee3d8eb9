// What the library keeps: the call slots and library-wide values of its one data segment,
// shared by every program that loads it, and the state of one running call.
#pragma once

#include "filescan/entry_store.h"
#include "filescan/intl.h"
#include "filescan/sort.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace filescan {

// One running call of ZFDFINDFILE.
struct BrowseState {
  BrowseState() = default;
  BrowseState(const BrowseState&) = delete;
  BrowseState& operator=(const BrowseState&) = delete;
  ~BrowseState();

  std::string spec;       // the caller's path cut at its first blank, or "*.*"
  std::string startDir;   // the current drive and directory at the call
  std::string pattern;    // the list's file pattern, "*.*" or "*.wav"
  HINSTANCE hInstCaller = 0;
  HFONT hFont = 0;
  WORD idCaption = 0;

  // A block of 300 bytes, grown after a scan of two or more entries to hold the sort index
  // (one u16 per entry) after them.
  HGLOBAL hState = 0;
  EntryStore entries;
  bool filling = false;   // cleared by the list's LBN_ERRSPACE
  std::string chosen;     // the edit's text as the file list's selection last set it
};

inline constexpr std::size_t kStateBytes = 300;
inline constexpr std::size_t kSlotCount = 8;

struct BrowseSlot {
  HWND hwndParent = 0;
  BrowseState* state = nullptr;  // the call's state while the slot is taken
};

// The library's one data segment.
struct LibraryData {
  HINSTANCE instance = 0;
  std::array<BrowseSlot, kSlotCount> slots{};
  std::string lastAccepted;
  IntlSettings intl;
  bool recursive = false;
  SortKey sortKey = SortKey::Name;
  SortDirection sortDirection = SortDirection::Ascending;
};

LibraryData& library();

// The call a dialog belongs to, found by its parent window (nullptr when none).
BrowseState* stateOfDialog(HWND dialog);

// The sort index in the state block: set to 0, 1, 2, ... (false: the block could not be
// locked), read and written back.
bool setScanOrder(BrowseState& state);
std::optional<std::vector<WORD>> readIndex(const BrowseState& state);
bool writeIndex(BrowseState& state, const std::vector<WORD>& index);

}  // namespace filescan
