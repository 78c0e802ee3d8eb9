#include "install/engine/lz_copy.h"

#include "install/engine/temporary_target.h"

#include "platform/kernel/dospath.h"
#include "platform/lzexpand/lzexpand.h"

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

HFILE openSource(std::string_view source_path) {
  const std::string source(source_path);
  OFSTRUCT info{};
  return LZOpenFile(source.c_str(), &info, static_cast<WORD>(OF_READ));
}

}  // namespace

bool LzSourceOpens(std::string_view source_path) { return LzHandle(openSource(source_path)).isOpen(); }

bool LzCopyFile(std::string_view source_path, std::string_view target_path) {
  const std::string source(source_path);
  const std::string target(target_path);
  if (pxSameFile(source.c_str(), target.c_str())) return true;
  LzHandle input(openSource(source_path));
  if (!input.isOpen()) return false;
  auto temporary = TemporaryTarget::besides(target_path);
  if (!temporary) return false;
  OFSTRUCT info{};
  LzHandle output(OpenFile(temporary->path().c_str(), &info, OF_CREATE));
  if (!output.isOpen()) return false;
  LZStart();
  const LONG copied = CopyLZFile(input.get(), output.get());
  LZDone();
  output.close();
  return copied >= 0 && temporary->commit();
}

}  // namespace install::engine
