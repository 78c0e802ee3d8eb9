/*
 * In-memory archive files: MemoryInput reads a borrowed byte span from a moving position, and
 * MemoryFiles keeps named byte vectors, opening inputs over them and handing out outputs that
 * buffer every write and place it under their path only on commit.
 */
#include "install/arj/archive_io.h"

#include <algorithm>

namespace install::arj {

std::size_t MemoryInput::read(std::span<BYTE> into) {
  if (position_ >= data_.size()) return 0;
  const std::size_t count = std::min<std::size_t>(into.size(), data_.size() - position_);
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(position_), count, into.begin());
  position_ += count;
  return count;
}

bool MemoryInput::seek(std::uint64_t offset_bytes) {
  if (offset_bytes > data_.size()) return false;
  position_ = offset_bytes;
  return true;
}

namespace {

class MemoryOutput final : public MemberOutput {
 public:
  MemoryOutput(MemoryFiles& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
  bool write(std::span<const BYTE> bytes) override {
    // Comparing against the room left cannot overflow, even with the default limit of SIZE_MAX; a
    // write that would pass the limit adds nothing.
    if (bytes.size() > owner_.output_limit_bytes - pending_.size()) return false;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    return true;
  }
  bool commit() override {
    owner_.files[path_] = std::move(pending_);
    return true;
  }

 private:
  MemoryFiles& owner_;
  std::string path_;
  std::vector<BYTE> pending_;
};

}  // namespace

std::unique_ptr<ArchiveInput> MemoryFiles::openArchive(const std::string& path) {
  auto found = files.find(path);
  if (found == files.end()) return nullptr;
  // The input views the stored vector without copying it, so it must not outlive that entry or a
  // commit to the same path.
  return std::make_unique<MemoryInput>(found->second);
}

std::unique_ptr<MemberOutput> MemoryFiles::createOutput(const std::string& path) {
  return std::make_unique<MemoryOutput>(*this, path);
}

}  // namespace install::arj
