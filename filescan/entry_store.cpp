/*
 * Stores file entries as fixed 128-byte records in one movable global block, converting each
 * FileEntry to and from the byte layout with the put and get helpers. add, at and all lock the
 * block through Locked only for their own duration, so the block can move between calls.
 * Directories too long for their field are also kept in longDirectories_ by entry number, and at
 * and all put them back over the cut field. add fails with kLockFailed until reset has allocated a
 * block.
 */
#include "filescan/entry_store.h"

#include "platform/kernel/memory.h"

#include <algorithm>
#include <cstring>

namespace filescan {

namespace {

// Field layout: directory 0-105, name 106-115, extension 116-119, size 120-123, date 124-125, time
// 126-127, 128 bytes in all.
constexpr std::size_t kDirectoryField = 106;
constexpr std::size_t kNameOffset = 106;
constexpr std::size_t kNameField = 10;
constexpr std::size_t kExtensionOffset = 116;
constexpr std::size_t kExtensionField = 4;
constexpr std::size_t kSizeOffset = 120;
constexpr std::size_t kDateOffset = 124;
constexpr std::size_t kTimeOffset = 126;

void putText(BYTE* field, std::size_t fieldBytes, const std::string& text) {
  // One byte is always left for the terminator, so the 10-byte name field holds 9 characters and
  // the rest is zero-filled.
  const std::size_t n = std::min(text.size(), fieldBytes - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, fieldBytes - n);
}

std::string getText(const BYTE* field, std::size_t fieldBytes) {
  // Reads up to the first zero or the field's end, whichever comes first.
  const BYTE* end = std::find(field, field + fieldBytes, BYTE{0});
  return std::string(field, end);
}

void putWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value & 0xFF);
  at[1] = static_cast<BYTE>(value >> 8);
}

WORD getWord(const BYTE* at) { return static_cast<WORD>(at[0] | (at[1] << 8)); }

void putRecord(BYTE* record, const FileEntry& e) {
  putText(record, kDirectoryField, e.directory);
  putText(record + kNameOffset, kNameField, e.name);
  putText(record + kExtensionOffset, kExtensionField, e.extension);
  putWord(record + kSizeOffset, static_cast<WORD>(e.size & 0xFFFF));
  putWord(record + kSizeOffset + 2, static_cast<WORD>(e.size >> 16));
  putWord(record + kDateOffset, e.date);
  putWord(record + kTimeOffset, e.time);
}

FileEntry getRecord(const BYTE* record) {
  FileEntry e;
  e.directory = getText(record, kDirectoryField);
  e.name = getText(record + kNameOffset, kNameField);
  e.extension = getText(record + kExtensionOffset, kExtensionField);
  // The size is stored as its low word, then its high word, each little-endian.
  e.size = getWord(record + kSizeOffset) | (static_cast<DWORD>(getWord(record + kSizeOffset + 2)) << 16);
  e.date = getWord(record + kDateOffset);
  e.time = getWord(record + kTimeOffset);
  return e;
}

// The block locked for the life of one operation.
class Locked {
 public:
  explicit Locked(HGLOBAL block) : block_(block), bytes_(static_cast<BYTE*>(GlobalLock(block))) {}
  ~Locked() {
    // Unlocks only a block that was actually locked.
    if (bytes_) GlobalUnlock(block_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  BYTE* bytes() const { return bytes_; }

 private:
  HGLOBAL block_;
  BYTE* bytes_;
};

}  // namespace

bool EntryStore::reset() {
  release();
  block_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBlockBytes);
  if (!block_) return false;
  blockCount_ = 1;
  return true;
}

void EntryStore::release() {
  if (block_) GlobalFree(block_);
  block_ = 0;
  count_ = 0;
  blockCount_ = 0;
  longDirectories_.clear();
}

int EntryStore::add(const FileEntry& entry) {
  {
    const Locked locked(block_);
    if (!locked.bytes()) return kLockFailed;
    putRecord(locked.bytes() + static_cast<std::size_t>(count_) * kEntryBytes, entry);
  }
  // A directory of 106 or more characters does not fit the 105 the field can hold, so it is also
  // kept whole here.
  if (entry.directory.size() >= kDirectoryField) longDirectories_[count_] = entry.directory;
  ++count_;
  // The block grows once the count reaches 246 per block; 246 * 128 = 31488 bytes fit in 32 KB, so
  // there is always room for the next record. At 246 entries the block becomes 64 KB.
  if (count_ >= kEntriesPerBlock * blockCount_) {
    const HGLOBAL grown = GlobalReAlloc(block_, (blockCount_ + 1) * kBlockBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    // On failure the entry is already counted and the block stays as it was.
    if (!grown) return kGrowFailed;
    block_ = grown;
    ++blockCount_;
  }
  return kAdded;
}

std::optional<FileEntry> EntryStore::at(WORD number) const {
  if (number >= count_) return std::nullopt;
  const Locked locked(block_);
  if (!locked.bytes()) return std::nullopt;
  FileEntry e = getRecord(locked.bytes() + static_cast<std::size_t>(number) * kEntryBytes);
  if (const auto it = longDirectories_.find(number); it != longDirectories_.end()) e.directory = it->second;
  return e;
}

std::optional<std::vector<FileEntry>> EntryStore::all() const {
  const Locked locked(block_);
  if (!locked.bytes()) return std::nullopt;
  std::vector<FileEntry> entries;
  entries.reserve(count_);
  for (WORD n = 0; n < count_; ++n) {
    entries.push_back(getRecord(locked.bytes() + static_cast<std::size_t>(n) * kEntryBytes));
    if (const auto it = longDirectories_.find(n); it != longDirectories_.end()) entries.back().directory = it->second;
  }
  return entries;
}

void EntryStore::truncate(WORD count) {
  // min keeps truncate from ever raising the count; long directories at or past the new count are
  // dropped.
  count_ = std::min(count_, count);
  longDirectories_.erase(longDirectories_.lower_bound(count_), longDirectories_.end());
}

}  // namespace filescan
