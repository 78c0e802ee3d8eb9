// Host files as the SZDD expander's byte reader and writer, for the decoder benchmark and
// decoder_run.
#pragma once

#include "platform/lzexpand/byte_stream.h"

#include <cstdio>
#include <filesystem>
#include <span>

namespace px::bench {

class FileReader final : public px::lz::ByteReader {
 public:
  explicit FileReader(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "rb")) {}
  ~FileReader() override {
    if (file_) std::fclose(file_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  bool opened() const { return file_ != nullptr; }
  long read(std::span<BYTE> into) override { return static_cast<long>(std::fread(into.data(), 1, into.size(), file_)); }
  bool seek(DWORD offset) override { return std::fseek(file_, offset, SEEK_SET) == 0; }

 private:
  std::FILE* file_;
};

class FileWriter final : public px::lz::ByteWriter {
 public:
  explicit FileWriter(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "wb")) {}
  ~FileWriter() override {
    if (file_) std::fclose(file_);
  }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  bool opened() const { return file_ != nullptr; }
  // Flushes and closes; false when the last bytes could not be written.
  bool close() {
    const bool closed = file_ && std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
  }
  bool write(std::span<const BYTE> bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }

 private:
  std::FILE* file_;
};

}  // namespace px::bench
