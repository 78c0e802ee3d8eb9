// ByteReader and ByteWriter on the platform's HFILEs, with the lz.read and lz.write failure
// points.
#pragma once

#include "platform/lzexpand/byte_stream.h"

namespace px::lz {

class HFileReader final : public ByteReader {
 public:
  explicit HFileReader(HFILE file) : file_(file) {}
  long read(std::span<BYTE> into) override;
  bool seek(DWORD offset_bytes) override;

 private:
  HFILE file_;
};

class HFileWriter final : public ByteWriter {
 public:
  explicit HFileWriter(HFILE file) : file_(file) {}
  bool write(std::span<const BYTE> bytes) override;

 private:
  HFILE file_;
};

}  // namespace px::lz
