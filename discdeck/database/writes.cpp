// The field writes into CD.DB: texts and program in place, a new record at the end, the
// deleted mark. The caller opens the file with openForUpdate first.
#include "discdeck/database/db_file.h"
#include "discdeck/database/disc_db.h"

#include "platform/kernel/files.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace discdeck::db {

namespace {

void putTrackEntries(std::vector<BYTE>& out, std::span<const TrackEntry> tracks) {
  for (const TrackEntry& track : tracks) {
    std::array<BYTE, kTrackEntryBytes> entry{};
    putDword(entry.data(), track.Length);
    std::memcpy(entry.data() + 4, track.Description, kDescriptionBytes);
    out.insert(out.end(), entry.begin(), entry.end());
  }
}

WORD recordLengthFor(std::size_t trackCount) {
  return static_cast<WORD>(kRecordFixedBytes + kTrackEntryBytes * static_cast<long>(trackCount));
}

// The number of tracks of the record at `offset` as its stored length says, or -1.
int storedTrackCount(DbFile& file, DWORD offset) {
  std::array<BYTE, 2> length{};
  if (!file.readAt(static_cast<long>(offset), length)) return -1;
  return trackCountOfRecord(readWord(length.data()), static_cast<long>(offset), file.size());
}

// Writes `data` over the bytes at `offset` as one change: a write that fails, also one that
// landed in part, puts the bytes that were there back, so the record is wholly old or new.
bool replaceInPlace(DbFile& file, long offset, std::span<const BYTE> data) {
  std::vector<BYTE> before(data.size());
  if (!file.readAt(offset, before)) return false;
  if (file.writeAt(offset, data)) return true;
  file.writeAt(offset, before);
  return false;
}

}  // namespace

HFILE openForUpdate(const std::string& path) {
  HFILE file = _lopen(path.c_str(), OF_READWRITE);
  if (file == HFILE_ERROR) return HFILE_ERROR;
  const BYTE zero[2] = {0, 0};
  if (_llseek(file, 0, 0) != 0 || _lwrite(file, zero, 2) != 2) {
    _lclose(file);
    return HFILE_ERROR;
  }
  return file;
}

bool writeDiscRecordTexts(HFILE handle, DWORD offset, const DiscRecordData& data) {
  if (data.tracks.size() > static_cast<std::size_t>(kMaxTracks)) return false;
  DbFile file(handle, false);
  if (storedTrackCount(file, offset) != static_cast<int>(data.tracks.size())) return false;
  // The record from its length to its last track entry, with the new length, texts and
  // entries over the stored flag and program: written in one piece.
  std::vector<BYTE> entries;
  putTrackEntries(entries, data.tracks);
  std::vector<BYTE> record(static_cast<std::size_t>(kTracksOffset) + entries.size());
  if (!file.readAt(static_cast<long>(offset), record)) return false;
  putWord(record.data(), recordLengthFor(data.tracks.size()));
  std::copy(data.title.begin(), data.title.end(), record.begin() + kTitleOffset);
  std::copy(data.discId.begin(), data.discId.end(), record.begin() + kTitleOffset + kTitleBytes);
  std::copy(entries.begin(), entries.end(), record.begin() + kTracksOffset);
  return replaceInPlace(file, static_cast<long>(offset), record);
}

bool writeDiscRecordProgram(HFILE handle, DWORD offset, const Program& program) {
  DbFile file(handle, false);
  Program bytes{};
  if (programLength(program) != 0) bytes = program;
  return replaceInPlace(file, static_cast<long>(offset) + kProgramOffset, bytes);
}

DWORD appendDiscRecord(HFILE handle, const Title& title, const DiscIdText& discId, const Program& program,
                       std::span<const TrackEntry> tracks) {
  if (tracks.size() > static_cast<std::size_t>(kMaxTracks)) return 0;
  DbFile file(handle, false);
  long end = file.size();
  if (end < 0) return 0;
  if (end < kHeaderBytes) {
    // A file shorter than the header holds no record: it is an empty database, whose header
    // (checksum not computed, as for every update) is written before the record.
    std::array<BYTE, kHeaderBytes> header{};
    putWord(header.data() + 4, kSignature);
    if (!file.writeAt(0, header)) return 0;
    end = kHeaderBytes;
  }
  std::vector<BYTE> record(4, 0);
  putWord(record.data(), recordLengthFor(tracks.size()));
  record.insert(record.end(), title.begin(), title.end());
  record.insert(record.end(), discId.begin(), discId.end());
  record.insert(record.end(), program.begin(), program.end());
  putTrackEntries(record, tracks);
  record.insert(record.end(), 4, 0);
  if (!file.writeAt(end, record)) {
    // Leave no partial record behind a failed write.
    if (_llseek(handle, end, 0) == end) _lwrite(handle, record.data(), 0);
    return 0;
  }
  return static_cast<DWORD>(end);
}

bool markDiscRecordDeleted(HFILE handle, DWORD offset) {
  DbFile file(handle, false);
  const BYTE flag[1] = {kDeletedFlag};
  return file.writeAt(static_cast<long>(offset) + 2, flag);
}

}  // namespace discdeck::db
