/*
 * Reads and rewrites config.sys through the px::dos stream calls. readConfigSys opens the first of
 * C: to Z: that has the file and feeds its bytes to readSettings through a LineReader.
 * rewriteConfigSys opens the found path again and streams rewriteLines into a fresh CONFIG.nnn
 * beside it, gathered into 32 KB writes. Only after both streams are closed does it hand the
 * temporary file to pxReplaceFile, so the old file changes only once the new text is complete.
 */
#include "cdtools/drivelines/configsys.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/files.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace cdtools {

namespace {

// Lets each early return close its stream. A unique_ptr never calls its deleter for a null
// pointer, so a failed fopen is never closed.
struct StreamCloser {
  void operator()(px::dos::Stream* stream) const { px::dos::fclose(stream); }
};
using StreamHandle = std::unique_ptr<px::dos::Stream, StreamCloser>;

StreamHandle openStream(const std::string& path, const char* mode) {
  return StreamHandle(px::dos::fopen(path.c_str(), mode));
}

// The lines of a stream opened in binary, so that each keeps its own line end.
LineReader linesOf(px::dos::Stream* stream) {
  // The lambda keeps the raw stream, so the reader must not outlive the handle that owns it.
  return LineReader([stream](std::span<char> into) { return px::dos::fread(into.data(), 1, into.size(), stream); });
}

bool writeAll(px::dos::Stream* stream, std::string_view text) {
  return px::dos::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// Collects kept lines and writes them in pieces of about 32 KB, not a write per line.
class ChunkWriter {
 public:
  explicit ChunkWriter(px::dos::Stream* stream) : stream_(stream) {}
  bool add(std::string_view text) {
    pending_.append(text);
    // Nothing is written until at least 32768 bytes are pending; then the whole buffer goes out at
    // once, which can exceed 32 KB when one piece is long.
    return pending_.size() < kChunkBytes || flush();
  }
  bool flush() {
    const bool ok = writeAll(stream_, pending_);
    pending_.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kChunkBytes = 32768;
  px::dos::Stream* stream_;
  std::string pending_;
};

// Writes the new text into `temporary`; false (and the file removed) on any failure.
bool writeNewText(const std::string& temporary, px::dos::Stream* old, std::string_view newLine,
                  const DriverLineRules& rules) {
  StreamHandle out = openStream(temporary, "wb");
  if (!out) return false;
  ChunkWriter writer(out.get());
  LineReader lines = linesOf(old);
  bool ok = rewriteLines(lines, newLine, rules, [&](std::string_view piece) { return writer.add(piece); });
  // Writes what is left, then checks the read side. LineReader takes a zero-byte read as the end,
  // so a read error would otherwise pass for a shorter file.
  ok = ok && writer.flush() && !px::dos::ferror(old) && px::dos::fflush(out.get()) == 0;
  // Close runs even when ok is already false. Release stops the handle from closing the stream a
  // second time, and a failed close also fails the write.
  ok = (px::dos::fclose(out.release()) == 0) && ok;
  if (!ok) px::dos::remove(temporary.c_str());
  return ok;
}

std::string directoryOf(const std::string& path) {
  // Keeps everything up to the last backslash or colon, e.g. "D:\config.sys" gives "D:\". A bare
  // name gives an empty directory.
  const std::size_t slash = path.find_last_of("\\:");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ConfigSysReading readConfigSys(const DriverLineRules& rules) {
  ConfigSysReading reading;
  // Stops at the first drive whose file opens; with none, path stays empty and settings keep their
  // defaults.
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    const std::string path = std::string(1, letter) + ":\\config.sys";
    StreamHandle in = openStream(path, "rb");
    if (!in) continue;
    reading.path = path;
    LineReader lines = linesOf(in.get());
    reading.settings = readSettings(lines, rules);
    break;
  }
  return reading;
}

std::string temporaryNameBeside(const std::string& path) {
  const std::string directory = directoryOf(path);
  // Tries CONFIG.000 to CONFIG.999 and takes the first one that access reports as missing; if all
  // 1000 exist, the empty result makes the rewrite fail.
  for (int n = 0; n < 1000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "CONFIG.%03d", n);
    const std::string candidate = directory + name;
    if (px::dos::access(candidate.c_str(), 0) != 0) return candidate;
  }
  return {};
}

RewriteResult rewriteConfigSys(const std::string& path, std::string_view newLine, const DriverLineRules& rules) {
  StreamHandle old = openStream(path, "rb");
  if (!old) return RewriteResult::NotReopened;
  const std::string temporary = temporaryNameBeside(path);
  if (temporary.empty() || !writeNewText(temporary, old.get(), newLine, rules)) return RewriteResult::WriteFailed;
  // The old stream is closed before the replace so no open stream holds the file being replaced.
  old.reset();
  if (!pxReplaceFile(temporary.c_str(), path.c_str())) {
    // The temporary file is removed and the old config.sys stays as it was.
    px::dos::remove(temporary.c_str());
    return RewriteResult::WriteFailed;
  }
  return RewriteResult::Written;
}

}  // namespace cdtools
