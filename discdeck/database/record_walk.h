// The record walk the database's readers share: each record's head is read and its length
// checked before the walk trusts it.
#pragma once

#include "discdeck/database/db_file.h"
#include "discdeck/database/disc_db.h"

namespace discdeck::db {

struct RecordHead {
  WORD length = 0;
  bool deleted = false;
  int trackCount = -1;   // -1: the record cannot be right; the walk ends here
};

RecordHead readHead(DbFile& file, long offset, long size);

// Calls `visit(offset, head)` for every valid record in file order from `offset` until it
// returns false, the file ends, or a record cannot be right. Returns the offset where the
// walk stopped: the file's size when every record was whole.
template <typename Visit>
long walkRecords(DbFile& file, Visit visit, long offset = kHeaderBytes) {
  const long size = file.size();
  while (offset < size) {
    const RecordHead head = readHead(file, offset, size);
    if (head.trackCount < 0) break;
    if (!visit(offset, head)) break;
    offset += head.length;
  }
  return offset;
}

// Copies `length` bytes at `offset` of `source` to `out` in `target`, adding them to `sum`
// and moving `out` on. False when a read or write failed.
bool copyRecordBytes(DbFile& source, long offset, long length, DbFile& target, long& out, WORD& sum);

}  // namespace discdeck::db
