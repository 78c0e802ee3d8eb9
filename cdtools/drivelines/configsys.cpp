#include "cdtools/drivelines/configsys.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/files.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace cdtools {

namespace {

struct StreamCloser {
  void operator()(px::dos::Stream* stream) const { px::dos::fclose(stream); }
};
using StreamHandle = std::unique_ptr<px::dos::Stream, StreamCloser>;

StreamHandle openStream(const std::string& path, const char* mode) {
  return StreamHandle(px::dos::fopen(path.c_str(), mode));
}

// Hands out the lines of a text-mode stream, each with its "\n"; memory holds one chunk and
// the line being collected, whatever the file's size.
class LineReader {
 public:
  explicit LineReader(px::dos::Stream* stream) : stream_(stream) {}

  bool next(std::string& line) {
    line.clear();
    for (;;) {
      if (position_ == filled_ && !refill()) return !line.empty();
      const char* begin = chunk_.data() + position_;
      const char* end = chunk_.data() + filled_;
      const char* newline = std::find(begin, end, '\n');
      if (newline != end) {
        line.append(begin, newline + 1);
        position_ += static_cast<std::size_t>(newline + 1 - begin);
        return true;
      }
      line.append(begin, end);
      position_ = filled_;
    }
  }

 private:
  bool refill() {
    filled_ = px::dos::fread(chunk_.data(), 1, chunk_.size(), stream_);
    position_ = 0;
    return filled_ > 0;
  }

  px::dos::Stream* stream_;
  std::vector<char> chunk_ = std::vector<char>(32768);
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

bool writeAll(px::dos::Stream* stream, std::string_view text) {
  return px::dos::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// Collects kept lines and writes them in pieces of about 32 KB, not a write per line.
class ChunkWriter {
 public:
  explicit ChunkWriter(px::dos::Stream* stream) : stream_(stream) {}
  bool add(std::string_view text) {
    pending_.append(text);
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
  StreamHandle out = openStream(temporary, "w");
  if (!out) return false;
  ChunkWriter writer(out.get());
  bool ok = writer.add(newLine);
  LineReader reader(old);
  std::string line;
  while (ok && reader.next(line)) {
    if (!isDriverLine(line, rules)) ok = writer.add(line);
  }
  ok = ok && writer.flush() && !px::dos::ferror(old) && px::dos::fflush(out.get()) == 0;
  ok = (px::dos::fclose(out.release()) == 0) && ok;
  if (!ok) px::dos::remove(temporary.c_str());
  return ok;
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\:");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ConfigSysReading readConfigSys(const DriverLineRules& rules) {
  ConfigSysReading reading;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    const std::string path = std::string(1, letter) + ":\\config.sys";
    StreamHandle in = openStream(path, "r");
    if (!in) continue;
    reading.path = path;
    LineReader reader(in.get());
    std::string line;
    while (reader.next(line)) {
      if (isDriverLine(line, rules)) readDriverLine(line, rules, reading.settings);
    }
    break;
  }
  return reading;
}

std::string temporaryNameBeside(const std::string& path) {
  const std::string directory = directoryOf(path);
  for (int n = 0; n < 1000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "CONFIG.%03d", n);
    const std::string candidate = directory + name;
    if (px::dos::access(candidate.c_str(), 0) != 0) return candidate;
  }
  return {};
}

RewriteResult rewriteConfigSys(const std::string& path, std::string_view newLine, const DriverLineRules& rules) {
  StreamHandle old = openStream(path, "r");
  if (!old) return RewriteResult::NotReopened;
  const std::string temporary = temporaryNameBeside(path);
  if (temporary.empty() || !writeNewText(temporary, old.get(), newLine, rules)) return RewriteResult::WriteFailed;
  old.reset();
  if (!pxReplaceFile(temporary.c_str(), path.c_str())) {
    px::dos::remove(temporary.c_str());
    return RewriteResult::WriteFailed;
  }
  return RewriteResult::Written;
}

}  // namespace cdtools
