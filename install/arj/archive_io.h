// The extractor's view of files: an archive it reads, a member output it writes, and the
// file layer that opens both. The installer puts these on its file slots; the tests use the
// memory versions below, the tools the host-file versions (host_files.h).
#pragma once

#include "platform/core/types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace install::arj {

class ArchiveInput {
 public:
  virtual ~ArchiveInput() = default;
  // Up to `into.size()` bytes; fewer only at the end of the file or on a read error.
  virtual std::size_t read(std::span<BYTE> into) = 0;
  virtual bool seek(std::uint64_t offset_bytes) = 0;
  virtual std::uint64_t tell() const = 0;
  virtual std::uint64_t size() const = 0;
};

// Where one member's bytes go. Nothing is visible at the target until `commit`; an output
// destroyed without a commit leaves the old target (or none) and nothing else behind.
class MemberOutput {
 public:
  virtual ~MemberOutput() = default;
  virtual bool write(std::span<const BYTE> bytes) = 0;
  virtual bool commit() = 0;
};

class ArchiveFiles {
 public:
  virtual ~ArchiveFiles() = default;
  virtual bool exists(const std::string& path) = 0;
  // nullptr when the file can't be opened.
  virtual std::unique_ptr<ArchiveInput> openArchive(const std::string& path) = 0;
  // A text that is the same only while the file at `path` is the same file unchanged (its
  // place, size and time); empty when this layer cannot tell, and then nothing read from the
  // file is kept for a later call.
  virtual std::string identity(const std::string& /*path*/) { return {}; }
  virtual std::unique_ptr<MemberOutput> createOutput(const std::string& path) = 0;
};

class MemoryInput final : public ArchiveInput {
 public:
  explicit MemoryInput(std::span<const BYTE> data) : data_(data) {}
  std::size_t read(std::span<BYTE> into) override;
  bool seek(std::uint64_t offset_bytes) override;
  std::uint64_t tell() const override { return position_; }
  std::uint64_t size() const override { return data_.size(); }

 private:
  std::span<const BYTE> data_;
  std::uint64_t position_ = 0;
};

// Files held in memory by name (names compared as given). Outputs appear on commit.
class MemoryFiles final : public ArchiveFiles {
 public:
  std::map<std::string, std::vector<BYTE>> files;
  // Writes beyond this many bytes per output fail (a full disk).
  std::size_t output_limit_bytes = static_cast<std::size_t>(-1);

  bool exists(const std::string& path) override { return files.contains(path); }
  std::unique_ptr<ArchiveInput> openArchive(const std::string& path) override;
  std::unique_ptr<MemberOutput> createOutput(const std::string& path) override;
};

}  // namespace install::arj
