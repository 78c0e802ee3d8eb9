#include "install/engine/lz_copy.h"

#include "install/engine/temporary_target.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/lzexpand/lzexpand.h"

#include <optional>
#include <string>

namespace install::engine {

namespace {

// An LZ handle (or plain file) closed when the scope ends.
class LzHandle {
 public:
  explicit LzHandle(HFILE handle) : handle_(handle) {}
  LzHandle(const LzHandle&) = delete;
  LzHandle& operator=(const LzHandle&) = delete;
  ~LzHandle() {
    if (isOpen()) LZClose(handle_);
  }
  bool isOpen() const { return handle_ >= 0; }
  HFILE get() const { return handle_; }
  void close() {
    if (isOpen()) LZClose(handle_);
    handle_ = HFILE_ERROR;
  }

 private:
  HFILE handle_;
};

// The temporary target, made only where no entry of its name exists ("wbx"); the expanded
// bytes go to its DOS handle, and the stream that made it closes it.
class MadeTarget {
 public:
  MadeTarget() = default;
  MadeTarget(const MadeTarget&) = delete;
  MadeTarget& operator=(const MadeTarget&) = delete;
  ~MadeTarget() { close(); }
  bool make(const std::string& path) {
    stream_ = px::dos::fopen(path.c_str(), "wbx");
    return stream_ != nullptr;
  }
  HFILE handle() const { return px::dos::fileno(stream_); }
  void close() {
    if (stream_ != nullptr) px::dos::fclose(stream_);
    stream_ = nullptr;
  }

 private:
  px::dos::Stream* stream_ = nullptr;
};

HFILE openSource(std::string_view source_path) {
  const std::string source(source_path);
  OFSTRUCT info{};
  return LZOpenFile(source.c_str(), &info, static_cast<WORD>(OF_READ));
}

// A source that can't be opened is missing when no file of its name is there, else damaged
// (an SZDD header cut short, an unknown mode, a read error).
LzCopyResult unopenedSource(std::string_view source_path) {
  const px::DosPath resolved = px::resolveDosPath(source_path);
  const bool present = resolved.error == 0 && resolved.exists && !resolved.isDirectory;
  return present ? LzCopyResult::SourceDamaged : LzCopyResult::SourceMissing;
}

// The length the source expands to: LZSeek to the end of the expanded data.
std::optional<DWORD> expandedLength(const LzHandle& source) {
  const LONG end = LZSeek(source.get(), 0, 2);
  if (end < 0 || LZSeek(source.get(), 0, 0) != 0) return std::nullopt;
  return static_cast<DWORD>(end);
}

}  // namespace

LzSource ExamineLzSource(std::string_view source_path) {
  const LzHandle input(openSource(source_path));
  if (!input.isOpen()) return {unopenedSource(source_path), 0};
  const auto length = expandedLength(input);
  if (!length) return {LzCopyResult::SourceDamaged, 0};
  return {LzCopyResult::Done, *length};
}

LzCopyResult LzCopyExpanded(std::string_view source_path, std::string_view target_path, ExistingTarget existing) {
  const std::string source(source_path);
  const std::string target(target_path);
  if (pxSameFile(source.c_str(), target.c_str())) return LzCopyResult::Done;
  LzHandle input(openSource(source_path));
  if (!input.isOpen()) return unopenedSource(source_path);
  const auto length = expandedLength(input);
  if (!length) return LzCopyResult::SourceDamaged;
  MadeTarget output;
  auto temporary = TemporaryTarget::made(target_path, [&output](const std::string& path) { return output.make(path); });
  if (!temporary) return LzCopyResult::WriteFailed;
  LZStart();
  const LONG copied = CopyLZFile(input.get(), output.handle());
  LZDone();
  output.close();
  if (copied == LZERROR_WRITE || copied == LZERROR_BADOUTHANDLE) return LzCopyResult::WriteFailed;
  // A stream that ends early expands short of its header's length: the file is damaged.
  if (copied < 0 || static_cast<DWORD>(copied) != *length) return LzCopyResult::SourceDamaged;
  const bool placed = existing == ExistingTarget::Keep ? temporary->commitAsNew() : temporary->commit();
  return placed ? LzCopyResult::Done : LzCopyResult::WriteFailed;
}

bool LzCopyFile(std::string_view source_path, std::string_view target_path, ExistingTarget existing) {
  return LzCopyExpanded(source_path, target_path, existing) == LzCopyResult::Done;
}

}  // namespace install::engine
