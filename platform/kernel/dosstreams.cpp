// C runtime streams over DOS file handles: a read buffer, text-mode translation, and writes
// that go straight to the handle.
#include "platform/kernel/dosfiles.h"

#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace px::dos {

// An open stream. While `filled` is not 0 the handle sits at `bufferStart + filled`, ahead of the
// reader, so any write or seek must first call dropReadBuffer to put the handle back where the
// reader is.
struct Stream {
  HFILE handle = HFILE_ERROR;
  bool text = true;
  bool append = false;
  bool eof = false;
  bool error = false;
  std::unique_ptr<char[]> buffer;  // made at the first read: a stream only written has none
  std::size_t position = 0;     // next unread byte of the buffer
  std::size_t filled = 0;       // bytes in the buffer
  long bufferStart = 0;         // file offset of buffer[0]
};

namespace {

// In text mode this byte ends reading as DOS end of file, even when more bytes follow it.
constexpr int kCtrlZ = 0x1A;
constexpr std::size_t kReadBufferBytes = 4096;

// Owns every open stream. The pointers callers get point into this list, and each machine has its
// own list.
struct StreamState {
  std::vector<std::unique_ptr<Stream>> open;
};

StreamState& streams() { return machine().state<StreamState>(); }

// Each call checks the caller's pointer against the open list. A closed or unknown pointer gets
// the call's error value instead of being dereferenced.
bool live(const Stream* stream) {
  if (stream == nullptr) return false;
  for (const auto& s : streams().open) {
    if (s.get() == stream) return true;
  }
  return false;
}

struct Mode {
  char kind = 0;                // 'r', 'w' or 'a'
  bool update = false;          // '+'
  bool text = true;
  bool exclusive = false;       // 'x' (with 'w'): only a file that does not exist yet
};

std::optional<Mode> parseMode(const char* mode) {
  // The `mode[0] == '\0'` test is needed because strchr finds the terminator of "rwa" when
  // searched for '\0'.
  if (mode == nullptr || std::strchr("rwa", mode[0]) == nullptr || mode[0] == '\0') return std::nullopt;
  Mode m;
  m.kind = mode[0];
  // Later characters may be '+', 'b', 't', or 'x' (only with 'w'); anything else rejects the mode.
  // For example, "rb+" gives kind 'r', update and binary, while "rx" fails.
  for (const char* c = mode + 1; *c; ++c) {
    if (*c == '+') m.update = true;
    else if (*c == 'b') m.text = false;
    else if (*c == 't') m.text = true;
    else if (*c == 'x' && m.kind == 'w') m.exclusive = true;
    else return std::nullopt;
  }
  return m;
}

// Puts the handle's position back where the reader is and empties the buffer.
void dropReadBuffer(Stream& s) {
  // Nothing buffered means the handle is already at the reader. Example: a buffer read from offset
  // 100 with position 10 seeks the handle back to 110.
  if (s.filled == 0) return;
  fileio::seek(s.handle, s.bufferStart + static_cast<long>(s.position), 0);
  s.position = s.filled = 0;
}

// Reads only once the buffer is used up. It records the handle's offset as `bufferStart` and reads
// up to 4096 bytes. At end of file or on error `filled` is 0, so a later dropReadBuffer seeks
// nothing.
bool refill(Stream& s) {
  if (s.position < s.filled) return true;
  if (!s.buffer) s.buffer = std::make_unique_for_overwrite<char[]>(kReadBufferBytes);
  s.bufferStart = fileio::seek(s.handle, 0, 1);
  const long n = fileio::read(s.handle, s.buffer.get(), kReadBufferBytes);
  s.position = 0;
  s.filled = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (n < 0) s.error = true;
  return n > 0;
}

int peekRaw(Stream& s) { return refill(s) ? static_cast<unsigned char>(s.buffer[s.position]) : EOF; }

// A Ctrl-Z is left unconsumed, so every later read stops at it too. A CR followed by LF becomes
// one '\n', and a lone CR passes through. The peek after the CR may load the next block, which is
// why the position is advanced first.
int readChar(Stream& s) {
  int c = peekRaw(s);
  if (c == EOF || (s.text && c == kCtrlZ)) {
    s.eof = true;
    return EOF;
  }
  ++s.position;
  if (s.text && c == '\r' && peekRaw(s) == '\n') {
    ++s.position;
    c = '\n';
  }
  return c;
}

bool readFails(Stream& s, std::size_t bytes) {
  // A nonzero answer from fileio::injected for this read makes it fail with the error flag set and
  // no bytes taken.
  if (fileio::injected("kernel.file.read", bytes, doserr::kAccessDenied) == 0) return false;
  s.error = true;
  return true;
}

// Writes `bytes` source bytes (translated in text mode); returns how many source bytes
// reached the file.
std::size_t writeSource(Stream& s, const char* data, std::size_t bytes) {
  // Without this, the bytes would land after the read-ahead rather than where the reader stands.
  dropReadBuffer(s);
  if (s.append) fileio::seek(s.handle, 0, 2);
  // Binary bytes go out as they are; text mode writes a translated copy.
  std::string translated;
  std::string_view out(data, bytes);
  if (s.text) {
    // This leaves room for one added CR in every eight bytes before the string must grow.
    translated.reserve(bytes + bytes / 8);
    for (std::size_t i = 0; i < bytes; ++i) {
      if (data[i] == '\n') translated += '\r';
      translated += data[i];
    }
    out = translated;
  }
  // An injected failure takes the place of the real write and gives its result.
  const auto failed = fileio::injectedWrite(s.handle, out.data(), out.size());
  const long written = failed ? *failed : fileio::write(s.handle, out.data(), out.size());
  if (written < 0 || static_cast<std::size_t>(written) < out.size()) s.error = true;
  if (written <= 0) return 0;
  if (!s.text) return static_cast<std::size_t>(written);
  // Counts the source bytes whose translated bytes all reached the file. Example: "a\nb" becomes
  // "a\r\nb"; if 2 bytes were written, the newline's CR made it but its LF did not, so 1 is
  // returned.
  std::size_t source = 0;
  for (std::size_t produced = 0; source < bytes; ++source) {
    produced += data[source] == '\n' ? 2 : 1;
    if (produced > static_cast<std::size_t>(written)) break;
  }
  return source;
}

}  // namespace

Stream* fopen(const char* path, const char* mode) {
  const auto m = parseMode(mode);
  if (!m || path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  const DosPath p = resolveDosPath(path);
  if (m->exclusive && p.exists) {
    errno = EEXIST;
    return nullptr;
  }
  // 'w' always creates the file, while 'a' creates it only when it is missing. Opening with '+'
  // gives read-write access, 'r' gives read access, and anything else gives write access.
  const bool creating = m->kind == 'w' || (m->kind == 'a' && !p.exists);
  if (int error = fileio::injected(creating ? "kernel.file.create" : "kernel.file.open", 0, doserr::kAccessDenied)) {
    errno = errnoForDosError(error);
    return nullptr;
  }
  const fileio::Access access = m->update ? fileio::Access::ReadWrite
                                : m->kind == 'r' ? fileio::Access::Read
                                                 : fileio::Access::Write;
  const fileio::Opened opened = creating ? fileio::create(p, 0, m->exclusive) : fileio::openExisting(p, access);
  if (opened.handle == HFILE_ERROR) {
    errno = errnoForDosError(opened.error);
    return nullptr;
  }
  // The new stream joins the open list. Its pointer stays valid until fclose erases it.
  fileio::logCall(creating ? "create" : "open", p.dosPath, 0);
  auto stream = std::make_unique<Stream>();
  stream->handle = opened.handle;
  stream->text = m->text;
  stream->append = m->kind == 'a';
  streams().open.push_back(std::move(stream));
  return streams().open.back().get();
}

int fclose(Stream* stream) {
  if (!live(stream)) return EOF;
  // The path is taken before the handle is closed, and only when logging is on.
  const std::string path = fileio::logging() ? fileio::dosPathOf(stream->handle) : std::string();
  fileio::close(stream->handle);
  fileio::logCall("close", path, 0);
  auto& open = streams().open;
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (it->get() == stream) {
      open.erase(it);
      break;
    }
  }
  return 0;
}

// Returns whole items only; the bytes of a trailing partial item stay in the buffer. Example: size
// 4, count 3 with 10 bytes left gives 2. At end of data, binary mode sets eof only when no read
// error occurred.
std::size_t fread(void* buffer, std::size_t size, std::size_t count, Stream* stream) {
  if (!live(stream) || size == 0 || count == 0) return 0;
  Stream& s = *stream;
  const std::size_t total = size * count;
  if (readFails(s, total)) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  if (s.text) {
    for (int c; done < total && (c = readChar(s)) != EOF;) out[done++] = static_cast<char>(c);
  } else {
    while (done < total) {
      if (!refill(s)) {
        s.eof = !s.error;
        break;
      }
      const std::size_t n = std::min(total - done, s.filled - s.position);
      std::memcpy(out + done, s.buffer.get() + s.position, n);
      s.position += n;
      done += n;
    }
  }
  return done / size;
}

std::size_t fwrite(const void* data, std::size_t size, std::size_t count, Stream* stream) {
  if (!live(stream) || size == 0 || count == 0) return 0;
  // Items are counted by the source bytes written, not by the translated bytes.
  return writeSource(*stream, static_cast<const char*>(data), size * count) / size;
}

int fgetc(Stream* stream) {
  if (!live(stream) || readFails(*stream, 1)) return EOF;
  return readChar(*stream);
}

int getc(Stream* stream) { return fgetc(stream); }

// Reads at most `size - 1` characters and keeps the '\n' that ends a line. When nothing was read,
// the buffer holds "" and nullptr is returned.
char* fgets(char* buffer, int size, Stream* stream) {
  if (!live(stream) || buffer == nullptr || size <= 0 || readFails(*stream, static_cast<std::size_t>(size))) return nullptr;
  int n = 0;
  while (n < size - 1) {
    const int c = readChar(*stream);
    if (c == EOF) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n == 0 ? nullptr : buffer;
}

int fputc(int c, Stream* stream) {
  if (!live(stream)) return EOF;
  const char ch = static_cast<char>(c);
  return writeSource(*stream, &ch, 1) == 1 ? static_cast<unsigned char>(ch) : EOF;
}

int putc(int c, Stream* stream) { return fputc(c, stream); }

int fputs(const char* text, Stream* stream) {
  if (!live(stream) || text == nullptr) return EOF;
  const std::size_t length = std::strlen(text);
  return writeSource(*stream, text, length) == length ? 0 : EOF;
}

int vfprintf(Stream* stream, const char* format, va_list args) {
  if (!live(stream) || format == nullptr) return -1;
  // The arguments can be walked only once, so a copy measures the length first. The second pass
  // then formats into room for the NUL, which pop_back removes.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) return -1;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.pop_back();
  return writeSource(*stream, text.data(), text.size()) == text.size() ? length : -1;
}

int fprintf(Stream* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = vfprintf(stream, format, args);
  va_end(args);
  return result;
}

long ftell(Stream* stream) {
  if (!live(stream)) return -1;
  // The handle is ahead of the reader, so the position comes from the buffer. In text mode it is a
  // byte offset that counts each CR.
  if (stream->filled > 0) return stream->bufferStart + static_cast<long>(stream->position);
  return fileio::seek(stream->handle, 0, 1);
}

int fseek(Stream* stream, long offset, int origin) {
  if (!live(stream) || origin < 0 || origin > 2) return -1;
  // A relative base must come from ftell before the buffer is dropped. An end-relative offset goes
  // to the handle unchanged. A successful seek clears eof but leaves the error flag.
  const long base = origin == 1 ? ftell(stream) : 0;
  dropReadBuffer(*stream);
  const long result = origin == 2 ? fileio::seek(stream->handle, offset, 2) : fileio::seek(stream->handle, base + offset, 0);
  if (result < 0) return -1;
  stream->eof = false;
  return 0;
}

void rewind(Stream* stream) {
  // Clears the error flag only when the seek succeeded.
  if (fseek(stream, 0, 0) == 0) stream->error = false;
}

int feof(Stream* stream) { return live(stream) && stream->eof ? 1 : 0; }
int ferror(Stream* stream) { return live(stream) && stream->error ? 1 : 0; }

void clearerr(Stream* stream) {
  if (!live(stream)) return;
  stream->eof = stream->error = false;
}

int fflush(Stream* stream) {
  if (!live(stream)) return EOF;
  // Writes already went straight to the handle, so flushing only drops the read-ahead and puts the
  // handle back at the reader.
  dropReadBuffer(*stream);
  return 0;
}

HFILE fileno(Stream* stream) { return live(stream) ? stream->handle : HFILE_ERROR; }

}  // namespace px::dos
