/*
 * Implements ArchiveFiles on the host file system with stdio files held in unique_ptrs that close
 * them. openArchive resolves the path case-insensitively, records the file size and returns a
 * HostInput that tracks its own position. createOutput opens "<path>.part" and returns a
 * HostOutput that renames it over the target on commit and deletes it when destroyed without a
 * successful commit. exists uses the same case-insensitive lookup.
 */
#include "install/arj/host_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace install::arj {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class HostInput final : public ArchiveInput {
 public:
  // The size is fixed when the file is opened; the position starts at 0.
  HostInput(FilePtr file, std::uint64_t size_bytes) : file_(std::move(file)), size_bytes_(size_bytes) {}
  std::size_t read(std::span<BYTE> into) override {
    const std::size_t got = std::fread(into.data(), 1, into.size(), file_.get());
    // Counting only the bytes actually read keeps tell right after a short read at end of file.
    position_ += got;
    return got;
  }
  bool seek(std::uint64_t offset_bytes) override {
    // Seeking to exactly the size (end of file) is allowed; beyond it is refused without touching
    // the file.
    if (offset_bytes > size_bytes_ || std::fseek(file_.get(), static_cast<long>(offset_bytes), SEEK_SET) != 0) {
      return false;
    }
    position_ = offset_bytes;
    return true;
  }
  std::uint64_t tell() const override { return position_; }
  std::uint64_t size() const override { return size_bytes_; }

 private:
  FilePtr file_;
  std::uint64_t size_bytes_ = 0;
  std::uint64_t position_ = 0;
};

class HostOutput final : public MemberOutput {
 public:
  HostOutput(FilePtr file, std::filesystem::path temporary, std::filesystem::path target)
      : file_(std::move(file)), temporary_(std::move(temporary)), target_(std::move(target)) {}
  // A failed or abandoned output is closed first, then its .part file is removed, with errors
  // ignored.
  ~HostOutput() override {
    if (!committed_) {
      file_.reset();
      std::error_code ignored;
      std::filesystem::remove(temporary_, ignored);
    }
  }
  bool write(std::span<const BYTE> bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
  }
  bool commit() override {
    // release hands the FILE to fclose so the deleter never closes it again; if the close or
    // rename fails, committed_ stays false and the destructor removes the .part file.
    const bool closed = std::fclose(file_.release()) == 0;
    std::error_code error;
    if (closed) std::filesystem::rename(temporary_, target_, error);
    committed_ = closed && !error;
    return committed_;
  }

 private:
  FilePtr file_;
  std::filesystem::path temporary_;
  std::filesystem::path target_;
  bool committed_ = false;
};

// The host path whose components match `path`'s without regard to case (DOS paths are
// case-insensitive); the path as given when some component is missing.
std::filesystem::path resolveIgnoringCase(const std::filesystem::path& path) {
  std::error_code error;
  // An existing path is returned as is, so directories are scanned only when the exact spelling is
  // missing.
  if (std::filesystem::exists(path, error)) return path;
  std::filesystem::path resolved = path.root_path();
  for (const auto& part : path.relative_path()) {
    std::filesystem::path next = resolved / part;
    // The first case-insensitive match in iteration order wins; with none, the component keeps its
    // given spelling and later components are looked up under it. For example, "DATA/SETUP.ARJ"
    // beside a directory "data" holding "setup.arj" resolves to "data/setup.arj".
    if (!std::filesystem::exists(next, error)) {
      for (const auto& entry : std::filesystem::directory_iterator(resolved, error)) {
        const std::string a = entry.path().filename().string();
        const std::string b = part.string();
        // The four-range std::equal also requires equal lengths; case is folded byte by byte with
        // toupper.
        if (std::equal(a.begin(), a.end(), b.begin(), b.end(),
                       [](char x, char y) { return std::toupper(static_cast<unsigned char>(x)) ==
                                                   std::toupper(static_cast<unsigned char>(y)); })) {
          next = entry.path();
          break;
        }
      }
    }
    resolved = next;
  }
  return resolved;
}

}  // namespace

bool HostFiles::exists(const std::string& path) { return std::filesystem::is_regular_file(resolveIgnoringCase(path)); }

std::unique_ptr<ArchiveInput> HostFiles::openArchive(const std::string& path) {
  const std::filesystem::path host = resolveIgnoringCase(path);
  std::error_code error;
  const auto size_bytes = std::filesystem::file_size(host, error);
  if (error) return nullptr;
  FilePtr file(std::fopen(host.c_str(), "rb"));
  if (!file) return nullptr;
  return std::make_unique<HostInput>(std::move(file), size_bytes);
}

std::unique_ptr<MemberOutput> HostFiles::createOutput(const std::string& path) {
  // The target itself is not case-resolved; the .part file sits beside it.
  std::filesystem::path temporary = path + ".part";
  FilePtr file(std::fopen(temporary.c_str(), "wb"));
  if (!file) return nullptr;
  return std::make_unique<HostOutput>(std::move(file), std::move(temporary), path);
}

}  // namespace install::arj
