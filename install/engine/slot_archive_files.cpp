/*
 * Adapts the installer's file slots to the extractor's archive file layer. When a KeptArchive is
 * set, logging is off and the last identity() call named the same path with a non-empty identity,
 * openArchive hands out a LentInput over the archive held there, reopening it when its path or
 * identity differ. Otherwise it opens a fresh SlotInput on a read slot. createOutput checks the
 * confinement directory, opens a temporary file beside the target through TemporaryTarget, and
 * wraps it in a SlotOutput. That output gathers writes in a SlotWriter, and its commit moves the
 * temporary file over the target. identity() must come before openArchive for keeping to happen,
 * because it sets the identity_path_ and identity_ fields that openArchive compares.
 */
#include "install/engine/slot_archive_files.h"

#include "install/engine/slot_writer.h"
#include "install/engine/temporary_target.h"
#include "install/profile/text_helpers.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/fileio.h"
#include "platform/kernel/hoststamp.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace install::engine {

namespace {

using profile::FileSlots;
using profile::SlotMode;

// The failure point the file layer asks at every open of an existing file.
constexpr const char* kOpenFailurePoint = "kernel.file.open";

// Reads an archive through one open slot that it owns and closes on destruction. The size is
// measured once when the slot is opened, and seek refuses any offset past it without moving.
class SlotInput final : public arj::ArchiveInput {
 public:
  SlotInput(FileSlots& slots, int slot, std::uint64_t size_bytes) : slots_(slots), slot_(slot), size_bytes_(size_bytes) {}
  ~SlotInput() override { slots_.CloseFileSlot(slot_); }
  // Element size 1 makes the returned count a byte count.
  std::size_t read(std::span<BYTE> into) override { return slots_.ReadFileSlot(into.data(), 1, into.size(), slot_); }
  bool seek(std::uint64_t offset_bytes) override {
    // An offset equal to the size (the end) is allowed. size_bytes_ came from a non-negative long,
    // so any offset passing the first test fits the long cast.
    return offset_bytes <= size_bytes_ &&
           slots_.SeekFileSlot(slot_, static_cast<long>(offset_bytes), SEEK_SET) == 0;
  }
  // A failed TellFileSlot (negative) reads as position 0 rather than wrapping to a huge unsigned
  // value.
  std::uint64_t tell() const override { return static_cast<std::uint64_t>(std::max(slots_.TellFileSlot(slot_), 0L)); }
  std::uint64_t size() const override { return size_bytes_; }

 private:
  FileSlots& slots_;
  int slot_;
  std::uint64_t size_bytes_;
};

// The kept archive lent to one call: it stays open when the call is done with it.
class LentInput final : public arj::ArchiveInput {
 public:
  // Holds only a reference, so it must not outlive kept_->input; KeptArchive::release destroys
  // that input.
  explicit LentInput(arj::ArchiveInput& input) : input_(input) {}
  std::size_t read(std::span<BYTE> into) override { return input_.read(into); }
  bool seek(std::uint64_t offset_bytes) override { return input_.seek(offset_bytes); }
  std::uint64_t tell() const override { return input_.tell(); }
  std::uint64_t size() const override { return input_.size(); }

 private:
  arj::ArchiveInput& input_;
};

// Owns the write slot of a temporary file and its TemporaryTarget. When it is destroyed without a
// commit, the slot is closed and the TemporaryTarget deletes the temporary file, so the old target
// stays.
class SlotOutput final : public arj::MemberOutput {
 public:
  SlotOutput(FileSlots& slots, int slot, TemporaryTarget temporary)
      : slots_(slots), slot_(slot), writer_(slots, slot), temporary_(std::move(temporary)) {}
  // commit sets slot_ to kNoSlot, so a slot is closed here only when commit never ran.
  ~SlotOutput() override {
    if (slot_ != profile::kNoSlot) slots_.CloseFileSlot(slot_);
  }
  bool write(std::span<const BYTE> bytes) override { return writer_.write(bytes); }
  bool commit() override {
    // The last partial block is flushed before the close, and the close is tried even when the
    // flush failed. Because of the short-circuit, temporary_.commit runs only when both succeeded;
    // otherwise the temporary file is deleted later.
    const bool flushed = writer_.flush();
    const bool closed = slots_.CloseFileSlot(slot_) == 0 && flushed;
    // Marked closed whatever the result, so the destructor never closes the slot a second time.
    slot_ = profile::kNoSlot;
    return closed && temporary_.commit();
  }

 private:
  FileSlots& slots_;
  int slot_;
  SlotWriter writer_;
  TemporaryTarget temporary_;
};

}  // namespace

// Only the first character counts, so "Read", "r" and "rb" all give Read and "append" gives
// Append. An empty text or any other letter gives nullopt.
std::optional<SlotMode> ArchiveFileMode(std::string_view mode_text) {
  if (mode_text.empty()) return std::nullopt;
  switch (profile::ToUpperChar(mode_text.front())) {
    case 'R': return SlotMode::Read;
    case 'W': return SlotMode::Write;
    case 'A': return SlotMode::Append;
    default: return std::nullopt;
  }
}

// A path that fails to resolve, or that names a directory, counts as not existing.
bool SlotArchiveFiles::exists(const std::string& path) {
  const px::DosPath resolved = px::resolveDosPath(path);
  return resolved.error == 0 && resolved.exists && !resolved.isDirectory;
}

// Measures the size by seeking to the end and telling, then returns to the start. If any of these
// steps fails, the slot is closed before nullptr is returned, so no slot stays taken.
std::unique_ptr<arj::ArchiveInput> SlotArchiveFiles::openSlotInput(const std::string& path) {
  const int slot = slots_.OpenFileSlot(path, SlotMode::Read);
  if (slot == profile::kNoSlot) return nullptr;
  long size_bytes = -1;
  if (slots_.SeekFileSlot(slot, 0, SEEK_END) == 0) size_bytes = slots_.TellFileSlot(slot);
  if (size_bytes < 0 || slots_.SeekFileSlot(slot, 0, SEEK_SET) != 0) {
    slots_.CloseFileSlot(slot);
    return nullptr;
  }
  return std::make_unique<SlotInput>(slots_, slot, static_cast<std::uint64_t>(size_bytes));
}

std::unique_ptr<arj::ArchiveInput> SlotArchiveFiles::openArchive(const std::string& path) {
  // Kept only where the identity just asked names the file unchanged since it was opened, and
  // where no log shows the file calls an open would make.
  const bool keeping = kept_ != nullptr && !px::fileio::logging() && identity_path_ == path && !identity_.empty();
  // Any kept archive is released first, so its slot is free again before a plain input takes one.
  if (!keeping) {
    if (kept_ != nullptr) kept_->release();
    return openSlotInput(path);
  }
  // Reuse only when the kept input is for this path and was opened under the identity just asked.
  if (kept_->input && kept_->path == path && kept_->identity == identity_) {
    // What opening it again would do: the open's failure point is asked, and the read starts
    // at the file's start with nothing buffered.
    if (const int error = px::fileio::injected(kOpenFailurePoint, 0, px::doserr::kAccessDenied)) {
      // errno is left as a failed open would leave it. The kept archive is dropped, so a later
      // call opens the file afresh.
      errno = px::errnoForDosError(error);
      kept_->release();
      return nullptr;
    }
    // A failed rewind falls through to release the input and open the file again.
    if (kept_->input->seek(0)) return std::make_unique<LentInput>(*kept_->input);
  }
  // The old slot is closed before the new open, so the two are never held together.
  kept_->release();
  auto input = openSlotInput(path);
  if (!input) return nullptr;
  // The identity recorded here is the one a later openArchive compares, so a file that changed in
  // between is opened again.
  kept_->input = std::move(input);
  kept_->path = path;
  kept_->identity = identity_;
  return std::make_unique<LentInput>(*kept_->input);
}

// An empty identity (file missing, a directory, or too freshly stamped) stops the next openArchive
// from keeping the archive.
std::string SlotArchiveFiles::identity(const std::string& path) {
  identity_path_ = path;
  identity_ = identityOf(path);
  return identity_;
}

// Example: device 5, inode 7, size 3000, mtime 10, ctime 20 give "5:7:3000:10:20". Differing
// inodes (a renamed-in file) or differing sizes or times (a file written in place) give differing
// texts.
std::string SlotArchiveFiles::identityOf(const std::string& path) {
  const px::DosPath resolved = px::resolveDosPath(path);
  if (resolved.error != 0 || !resolved.exists || resolved.isDirectory) return {};
  const std::optional<px::HostStamp> stamp = px::hostStamp(resolved.host);
  // A stamp taken just after a write may not show the next one: such a file is not kept.
  if (!stamp || px::isRacy(*stamp)) return {};
  // "device:inode:size:mtime:ctime", written in place.
  std::array<char, 112> text{};
  char* end = text.data();
  // Each call moves end past the number it wrote; every number but the last is followed by a
  // colon.
  const auto put = [&end, &text](auto number, bool last) {
    end = std::to_chars(end, text.data() + text.size(), number).ptr;
    if (!last) *end++ = ':';
  };
  put(stamp->device, false);
  put(stamp->inode, false);
  put(stamp->size, false);
  put(stamp->mtime_ns, false);
  put(stamp->ctime_ns, true);
  return std::string(text.data(), end);
}

// With confined_to_ "C:\APP\", the path "c:\app\A.TXT" passes: its directory matches apart from
// case, and "A.TXT" stays inside. "C:\APP\LIB\A.TXT" has directory "C:\APP\LIB\" and is refused.
// Since DirectoryOf cuts at the last backslash, only the bare name reaches StaysInsideDirectory.
bool SlotArchiveFiles::outputAllowed(const std::string& path) const {
  if (confined_to_.empty()) return true;
  const std::string directory = DirectoryOf(path);
  if (!profile::EqualNoCase(directory, confined_to_)) return false;
  return StaysInsideDirectory(std::string_view(path).substr(directory.size()));
}

std::unique_ptr<arj::MemberOutput> SlotArchiveFiles::createOutput(const std::string& path) {
  if (!outputAllowed(path)) return nullptr;
  int slot = profile::kNoSlot;
  // openedIn fills slot with the temporary file's slot; when no temporary file could be made,
  // nothing was created and nullptr follows.
  auto temporary = TemporaryTarget::openedIn(slots_, path, slot);
  if (!temporary) return nullptr;
  return std::make_unique<SlotOutput>(slots_, slot, std::move(*temporary));
}

}  // namespace install::engine
