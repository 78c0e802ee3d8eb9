// The player's track table: a movable global block of TrackCount entries, locked while used.
#pragma once

#include "discdeck/database/disc_db.h"

#include "platform/core/types.h"

#include <span>

namespace discdeck {

class LockedTracks {
 public:
  LockedTracks();
  ~LockedTracks();
  LockedTracks(const LockedTracks&) = delete;
  LockedTracks& operator=(const LockedTracks&) = delete;

  // False when there is no table or it cannot be locked.
  explicit operator bool() const { return entries_ != nullptr; }
  std::span<db::TrackEntry> entries() const { return {entries_, count_}; }
  // Entry of track `t` (1-based); nullptr outside the table.
  db::TrackEntry* track(int t) const;

 private:
  HGLOBAL block_ = 0;
  db::TrackEntry* entries_ = nullptr;
  std::size_t count_ = 0;
};

// Replaces the table by `count` zero-filled entries; false (table and count kept) when the
// block cannot be had.
bool ReplaceTrackTable(int count, HGLOBAL& newBlock);
void FreeTrackTable();

}  // namespace discdeck
