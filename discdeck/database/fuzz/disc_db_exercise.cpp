/*
 * Writes the input bytes as the database file, then runs checksum checking, lookups, listing,
 * loading by index, salvage and compaction over it, and returns false as soon as their results
 * disagree. Every step works on the same four fixed paths, so each step sees the files the one
 * before it left.
 */
#include "discdeck/database/fuzz/disc_db_exercise.h"

#include "discdeck/database/disc_db.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/files.h"

#include <array>

namespace discdeck::db::fuzzing {

namespace {

const DbPaths& fuzzPaths() {
  static const DbPaths paths{"C:\\WINDOWS\\CD.DB", "C:\\WINDOWS\\CD.BAK", "C:\\WINDOWS\\CD.TMP", "C:\\WINDOWS\\CD.BAD"};
  return paths;
}

// Creating the file truncates any earlier input. An empty input gives a zero-length file without
// calling _hwrite. The result is false if the create, the write or the close fails.
bool writeInput(const std::uint8_t* data, std::size_t size) {
  const HFILE file = _lcreat(fuzzPaths().db.c_str(), 0);
  if (file == HFILE_ERROR) return false;
  const bool written = size == 0 || _hwrite(file, data, static_cast<long>(size)) == static_cast<long>(size);
  return _lclose(file) != HFILE_ERROR && written;
}

// A track table taken from the first record's bytes, so inputs can match themselves.
std::vector<TrackEntry> tracksFromInput(const std::uint8_t* data, std::size_t size) {
  std::vector<TrackEntry> tracks;
  // Entries step by kTrackEntryBytes from the first record's track table, stopping at 12 or when
  // fewer than 4 bytes remain. Only two little-endian bytes become Length, so 0x34, 0x12 gives
  // 0x1234.
  for (std::size_t at = kHeaderBytes + kTracksOffset; at + 4 <= size && tracks.size() < 12; at += kTrackEntryBytes) {
    TrackEntry track;
    track.Length = static_cast<DWORD>(data[at] | (data[at + 1] << 8));
    tracks.push_back(track);
  }
  return tracks;
}

}  // namespace

bool exerciseDiscDb(const std::uint8_t* data, std::size_t size) {
  if (!writeInput(data, size)) return false;
  checkDiscDbSum(fuzzPaths().db);

  const std::vector<TrackEntry> tracks = tracksFromInput(data, size);
  // The loop runs to tracks.size() inclusive, so the empty table is looked up too. A match must
  // read back with exactly n tracks.
  for (std::size_t n = 0; n <= tracks.size(); ++n) {
    const LookupResult found = findDiscRecord(fuzzPaths().db, std::span(tracks.data(), n));
    DiscRecordData record;
    if (found.found && !readDiscRecord(fuzzPaths().db, found.recordOffset, record)) return false;
    if (found.found && record.tracks.size() != n) return false;
  }

  const std::vector<LiveRecord> live = listLiveRecords(fuzzPaths().db);
  // The index runs one past the list, so that load must fail. Each one that loads must sit at its
  // listed offset and have a zero-ended title.
  for (std::size_t index = 0; index <= live.size(); ++index) {
    DWORD offset = 0;
    DiscRecordData record;
    const bool loaded = loadDiscRecordByIndex(fuzzPaths().db, static_cast<int>(index), offset, record);
    if (loaded != (index < live.size())) return false;
    if (loaded && (offset != live[index].offset || record.title.back() != '\0')) return false;
  }

  // Carrying the whole records over gives a database that checks valid and keeps at least
  // every live record a walk reaches.
  const long carried = salvageWholeRecords(fuzzPaths().db, fuzzPaths().bad);
  if (carried < static_cast<long>(live.size())) return false;
  if (checkDiscDb(fuzzPaths().bad) != DbCheck::Valid) return false;
  if (listLiveRecords(fuzzPaths().bad).size() != static_cast<std::size_t>(carried)) return false;
  px::dos::remove(fuzzPaths().bad.c_str());

  // Compaction keeps exactly the live records the list shows, and its result checks valid.
  const CompactOutcome outcome = compactDiscDb(fuzzPaths());
  if (outcome != CompactOutcome::Done) return false;
  if (!checkDiscDbSum(fuzzPaths().db)) return false;
  if (listLiveRecords(fuzzPaths().db).size() != live.size()) return false;
  // The run must leave no file handle open.
  return px::openFileCount() == 0;
}

}  // namespace discdeck::db::fuzzing
