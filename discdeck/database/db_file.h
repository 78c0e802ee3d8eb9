// Reading and writing CD.DB: a file handle that closes itself, with a read-ahead buffer so
// the walks' small reads do not each reach the disk, and little-endian field access.
#pragma once

#include "platform/core/types.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace discdeck::db {

class DbFile {
 public:
  enum class Mode { Read, Update, Create };

  DbFile() = default;
  DbFile(const std::string& path, Mode mode);
  explicit DbFile(HFILE adopted, bool owned) : file_(adopted), owned_(owned) {}
  ~DbFile();
  DbFile(const DbFile&) = delete;
  DbFile& operator=(const DbFile&) = delete;

  bool isOpen() const { return file_ != HFILE_ERROR; }
  HFILE handle() const { return file_; }
  // Closes now; false when the close failed.
  bool close();

  // The file's size in bytes, or -1.
  long size();
  // Reads exactly out.size() bytes at `offset`; false on a short read.
  bool readAt(long offset, std::span<BYTE> out);
  // Writes every byte at `offset`; false on a short or failed write.
  bool writeAt(long offset, std::span<const BYTE> data);
  // Writes at the current end of the file.
  bool append(std::span<const BYTE> data);

 private:
  bool fill(long offset);

  HFILE file_ = HFILE_ERROR;
  bool owned_ = true;
  long size_ = -1;
  std::array<BYTE, 32768> buffer_{};
  long bufferOffset_ = 0;
  long bufferBytes_ = 0;
};

inline WORD readWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline DWORD readDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
inline void putWord(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
inline void putDword(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Writes every byte of `source` into `target` at the same offsets. False when a read or write
// failed.
bool copyAllBytes(DbFile& source, DbFile& target);

// 16-bit sum of bytes, carries dropped.
WORD addBytes(WORD sum, std::span<const BYTE> bytes);

}  // namespace discdeck::db
