// The file-entry store: 128-byte records back to back in one movable global block that
// starts at 32 KB and grows by 32 KB whenever the count reaches 246 entries per block.
//
// Record: directory (106 bytes, zero-terminated), name part (10), extension (4), size (u32),
// DOS date (u16), DOS time (u16), little-endian. A directory longer than the field holds is
// kept whole beside the block, so every entry gives back its true directory.
#pragma once

#include "filescan/file_entry.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace filescan {

class EntryStore {
 public:
  static constexpr std::size_t kEntryBytes = 128;
  static constexpr std::size_t kBlockBytes = 32 * 1024;
  static constexpr WORD kEntriesPerBlock = 246;

  // Results of add().
  static constexpr int kAdded = 0;
  static constexpr int kGrowFailed = -1;   // box 508
  static constexpr int kLockFailed = -2;   // box 509

  EntryStore() = default;
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;
  ~EntryStore() { release(); }

  // A fresh zero-filled block of 32 KB, the old one freed; false when it cannot be had.
  bool reset();
  void release();

  // Appends one entry; grows the block when the count reaches 246 per block.
  int add(const FileEntry& entry);

  // nullopt when the block cannot be locked.
  std::optional<FileEntry> at(WORD number) const;
  std::optional<std::vector<FileEntry>> all() const;

  // Keeps the first `count` entries (the list could not take the rest).
  void truncate(WORD count);

  WORD count() const { return count_; }
  WORD blockCount() const { return blockCount_; }
  HGLOBAL handle() const { return block_; }

 private:
  HGLOBAL block_ = 0;
  WORD count_ = 0;
  WORD blockCount_ = 0;
  std::map<WORD, std::string> longDirectories_;
};

}  // namespace filescan
