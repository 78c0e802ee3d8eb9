/*
 * Reads and writes PCM WAV files for the audio endpoints. readWavInfo walks the RIFF chunks to
 * locate the format block and the sample bytes, clamping every size to what the file really holds,
 * and wavHeader builds the fixed 44-byte header that the sink writes first and rewrites at each
 * end. FrameConverter and WavFileSource share decodeSample and encodeSample, passing every sample
 * through a signed 16-bit value, so both convert channels, bits and rate the same way. The sink
 * must receive begin before write, and the source must receive begin before read.
 */
#include "platform/hw/wavfile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace px::hw {
namespace {

// The header wavHeader builds: 12 bytes of RIFF and WAVE, 24 of "fmt ", 8 of "data"; sample bytes
// start right after it.
constexpr std::uint64_t kHeaderBytes = 44;
// Frames the source reads from the file per seek.
constexpr std::uint64_t kCacheFrames = 4096;
// Frames the source converts per refill of its pending bytes.
constexpr std::uint64_t kProduceFrames = 1024;

std::uint32_t u32le(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16le(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void putU32le(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putU16le(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Clears the error flags first, because an earlier short read leaves eof set and would make the
// seek and read fail; a short read returns false.
bool readAt(std::istream& in, std::uint64_t offset, std::uint8_t* out, std::size_t bytes) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(bytes));
  return in.gcount() == static_cast<std::streamsize>(bytes);
}

WaveFormatBlock parseFormatBlock(const std::uint8_t* p) {
  return WaveFormatBlock{u16le(p), u16le(p + 2), u32le(p + 4), u32le(p + 8), u16le(p + 12), u16le(p + 14)};
}

// 8-bit samples are unsigned and are rebased onto the 16-bit range: byte 0 gives -32768, 128 gives
// 0, 255 gives 32512. Any other width is read as signed 16-bit.
int decodeSample(const std::uint8_t* p, std::uint16_t bits) {
  if (bits == 8) return (static_cast<int>(p[0]) - 128) * 256;
  return static_cast<std::int16_t>(u16le(p));
}

// The inverse of decodeSample: an 8-bit target keeps the high byte and adds the bias back, so 0
// becomes 128 and -32768 becomes 0.
void encodeSample(int value, std::uint16_t bits, std::uint8_t* out) {
  if (bits == 8) {
    out[0] = static_cast<std::uint8_t>((value >> 8) + 128);
    return;
  }
  const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  out[0] = static_cast<std::uint8_t>(v & 0xFF);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

WavInfo readWavInfo(std::istream& in) {
  in.clear();
  in.seekg(0, std::ios::end);
  // tellg gives -1 when the size cannot be found; that is clamped to 0.
  const auto fileBytes = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
  std::array<std::uint8_t, 12> riff{};
  if (!readAt(in, 0, riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
      std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
    throw EndpointError("not a RIFF WAVE file");
  // The RIFF size counts from offset 8; it is clamped to the file size so a header claiming more
  // than the file holds does not send the walk past its end.
  const std::uint64_t riffEnd = std::min<std::uint64_t>(8ull + u32le(riff.data() + 4), fileBytes);

  WavInfo info;
  bool haveFormat = false;
  std::uint64_t pos = 12;
  while (pos + 8 <= riffEnd) {
    std::array<std::uint8_t, 8> head{};
    if (!readAt(in, pos, head.data(), head.size())) break;
    const std::uint64_t size = u32le(head.data() + 4);
    const std::uint64_t body = pos + 8;
    // Only the first "fmt " counts; a "data" chunk met before it falls through and is skipped like
    // any unknown chunk.
    if (!haveFormat && std::memcmp(head.data(), "fmt ", 4) == 0) {
      std::array<std::uint8_t, 16> fmt{};
      if (size < fmt.size()) throw EndpointError("the \"fmt \" chunk is shorter than 16 bytes");
      if (!readAt(in, body, fmt.data(), fmt.size())) throw EndpointError("the file ends inside the \"fmt \" chunk");
      info.format = parseFormatBlock(fmt.data());
      if (info.format.blockAlign == 0) throw EndpointError("the format's block align is 0");
      haveFormat = true;
    } else if (haveFormat && std::memcmp(head.data(), "data", 4) == 0) {
      info.dataOffset = body;
      // A truncated file keeps only what it holds: size 1000 at body 44 in a 502-byte file gives
      // 458 present, and with block align 4 that rounds down to 456.
      const std::uint64_t present = std::min(size, fileBytes - std::min(body, fileBytes));
      info.dataBytes = present - present % info.format.blockAlign;
      return info;
    }
    // Chunks are word aligned, so an odd size is followed by a pad byte: size 7 at pos 12 puts the
    // next chunk at 28.
    pos = body + size + (size & 1);
  }
  throw EndpointError(haveFormat ? "no \"data\" chunk after \"fmt \"" : "no \"fmt \" chunk");
}

WavInfo readWavInfo(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EndpointError("cannot open " + path.string());
  return readWavInfo(in);
}

std::vector<std::uint8_t> wavHeader(const AudioFormat& format, std::uint32_t dataBytes) {
  const WaveFormatBlock block = toWaveFormatBlock(format);
  std::vector<std::uint8_t> out;
  out.reserve(kHeaderBytes);
  putTag(out, "RIFF");
  // 36 is the "WAVE" tag (4), the "fmt " chunk (24) and the "data" header (8); an odd data size
  // adds the pad byte that patchSizes writes.
  putU32le(out, 36 + dataBytes + (dataBytes & 1));
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  // Only the 16-byte PCM format block is written.
  putU32le(out, 16);
  putU16le(out, block.formatTag);
  putU16le(out, block.channels);
  putU32le(out, block.samplesPerSec);
  putU32le(out, block.avgBytesPerSec);
  putU16le(out, block.blockAlign);
  putU16le(out, block.bitsPerSample);
  putTag(out, "data");
  putU32le(out, dataBytes);
  return out;
}

// ---- FrameConverter

void FrameConverter::convert(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
  const std::size_t frameBytes = from_.bytesPerFrame();
  std::size_t used = 0;
  // First completes a frame split by the previous piece: with 4-byte frames, 1 byte kept and a
  // 2-byte piece, used is 2, partial_ holds 3 and the call returns with nothing output.
  if (!partial_.empty()) {
    used = std::min(frameBytes - partial_.size(), bytes.size());
    partial_.insert(partial_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(used));
    if (partial_.size() < frameBytes) return;
    convertFrame(partial_.data(), out);
    partial_.clear();
  }
  // Whole frames are taken straight from the piece; the remainder, always shorter than a frame,
  // becomes partial_ (or clears it).
  for (; used + frameBytes <= bytes.size(); used += frameBytes) convertFrame(bytes.data() + used, out);
  partial_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end());
}

void FrameConverter::convertFrame(const std::uint8_t* frame, std::vector<std::uint8_t>& out) {
  const int left = decodeSample(frame, from_.bits);
  const int right = from_.channels == 2 ? decodeSample(frame + from_.bytesPerSample(), from_.bits) : left;
  // Every target frame whose nearest earlier source frame is this one.
  while (outFrame_ * from_.rate_hz / to_.rate_hz <= inFrame_) {
    // With 11025 Hz in and 22050 Hz out, input frame 0 emits target frames 0 and 1 (both map to 0)
    // and stops at 2, so each input frame is written twice; going from 22050 to 11025, only input
    // frames 0, 2, 4 and so on emit one.
    const std::size_t at = out.size();
    out.resize(at + to_.bytesPerFrame());
    if (to_.channels == 1) {
      // A mono target averages the channels; a mono source has left equal to right, so its value
      // passes unchanged.
      encodeSample((left + right) / 2, to_.bits, out.data() + at);
    } else {
      encodeSample(left, to_.bits, out.data() + at);
      encodeSample(right, to_.bits, out.data() + at + to_.bytesPerSample());
    }
    ++outFrame_;
  }
  // Both counters run for the converter's lifetime, so the rate stepping stays continuous across
  // pieces.
  ++inFrame_;
}

// ---- WavFileSink

WavFileSink::WavFileSink(std::filesystem::path path) : path_(std::move(path)) {}

// Nothing was started, so there is nothing to patch. A failed flush is swallowed because a
// destructor must not throw, and the sizes are still patched.
WavFileSink::~WavFileSink() {
  if (!file_.is_open()) return;
  try {
    flushBuffer();
  } catch (const EndpointError&) {
    // Nothing to tell at destruction: the sizes still describe what reached the file.
  }
  patchSizes();
}

void WavFileSink::begin(const AudioFormat& format) {
  if (auto why = formatRefusal(format); !why.empty()) throw EndpointError("WAV sink: " + why);
  // Dropped on every begin, so each stream of another format gets a converter with fresh frame
  // counters and no leftover partial frame.
  converter_.reset();
  // Same format on an open file: the new stream continues after the data already written.
  if (file_.is_open() && format == format_) return;
  // The file already holds data in format_, so the new stream is converted into that format.
  if (file_.is_open() && dataBytes_ > 0) {
    converter_.emplace(format, format_);
    return;
  }
  // An open file with no data is recreated, so the first stream that plays anything decides the
  // format.
  if (file_.is_open()) file_.close();
  startFile(format);
}

void WavFileSink::startFile(const AudioFormat& format) {
  // in|out lets patchSizes seek back to rewrite the header; trunc discards any earlier file at the
  // path.
  file_.open(path_, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
  if (!file_) throw EndpointError("cannot create " + path_.string());
  format_ = format;
  dataBytes_ = 0;
  buffer_.clear();
  buffer_.reserve(kWavSinkBufferBytes);
  // Written with size 0, so the file is a valid empty WAV until end() patches it.
  writeOut(wavHeader(format, 0));
}

void WavFileSink::write(std::span<const std::uint8_t> bytes) {
  if (!file_.is_open()) throw EndpointError("WAV sink written before a stream began");
  if (!converter_) {
    append(bytes);
    return;
  }
  // Reused between writes; convert only appends, so it is emptied first.
  converted_.clear();
  converter_->convert(bytes, converted_);
  append(converted_);
}

void WavFileSink::append(std::span<const std::uint8_t> bytes) {
  // Checked before anything is written, so a refused piece leaves dataBytes_ and the file
  // unchanged.
  if (dataBytes_ + bytes.size() > 0xFFFFFFFFull - kHeaderBytes) throw EndpointError("WAV sink: the file would pass 4 GB");
  const bool direct = bytes.size() >= kWavSinkDirectBytes;
  // A direct piece flushes the buffer first so the bytes stay in order; otherwise the buffer is
  // flushed only when the piece would push it past its reserved size: 250 KiB held plus 10 KiB is
  // flushed, then the 10 KiB is buffered.
  if (direct || buffer_.size() + bytes.size() > kWavSinkBufferBytes) flushBuffer();
  if (direct) {
    writeOut(bytes);
  } else {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
  // Counts bytes accepted, buffered or not; the sizes are patched only after a flush.
  dataBytes_ += bytes.size();
}

void WavFileSink::writeOut(std::span<const std::uint8_t> bytes) {
  file_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file_) throw EndpointError("cannot write " + path_.string());
}

void WavFileSink::flushBuffer() {
  if (buffer_.empty()) return;
  writeOut(buffer_);
  buffer_.clear();
}

void WavFileSink::end() {
  if (!file_.is_open()) return;
  flushBuffer();
  patchSizes();
}

// Writes the pad byte and the sizes, then puts the write position back at the end of the
// data, where the next stream goes on (over the pad byte).
void WavFileSink::patchSizes() {
  const auto data = static_cast<std::uint32_t>(dataBytes_);
  // The write position is at the end of the data here, because writes only append and the previous
  // patch seeked back there.
  if (data & 1) file_.put('\0');
  const auto header = wavHeader(format_, data);
  file_.seekp(0);
  file_.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  file_.seekp(static_cast<std::streamoff>(kHeaderBytes + dataBytes_));
  // Pushes header and data to the file, so it reads as complete while the sink stays open.
  file_.flush();
}

// ---- WavFileSource

WavFileSource::WavFileSource(const std::filesystem::path& path, AtEnd atEnd) : atEnd_(atEnd) {
  // Opening, parsing and the format check all happen here, so a bad file fails at construction
  // rather than at the first read.
  file_.open(path, std::ios::binary);
  if (!file_) throw EndpointError("cannot open " + path.string());
  info_ = readWavInfo(file_);
  if (auto why = formatRefusal(info_.format); !why.empty()) throw EndpointError(path.string() + ": " + why);
}

void WavFileSource::begin(const AudioFormat& format) {
  stream_ = format;
  // Each stream starts again at the file's first frame, with no bytes left over from the last one.
  outFrame_ = 0;
  pending_.clear();
  pendingPos_ = 0;
}

// Always fills all of `out`: produceFrames always yields kProduceFrames frames, silent or looped
// once the file runs out.
void WavFileSource::read(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (pendingPos_ == pending_.size()) produceFrames();
    const std::size_t n = std::min(pending_.size() - pendingPos_, out.size() - done);
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingPos_), n,
                out.begin() + static_cast<std::ptrdiff_t>(done));
    pendingPos_ += n;
    done += n;
  }
}

void WavFileSource::produceFrames() {
  const std::uint64_t total = info_.frames();
  const std::uint32_t fileRate = info_.format.samplesPerSec;
  const std::size_t frameBytes = stream_.bytesPerFrame();
  const std::size_t sampleBytes = stream_.bytesPerSample();
  // Prefilled with silence, so frames skipped below stay silent.
  pending_.assign(kProduceFrames * frameBytes, silenceByte(stream_));
  pendingPos_ = 0;
  for (std::uint64_t i = 0; i < kProduceFrames; ++i, ++outFrame_) {
    // The nearest earlier file frame: with a 22050 Hz file and an 11025 Hz stream, output frame 3
    // reads file frame 6.
    std::uint64_t src = outFrame_ * fileRate / stream_.rate_hz;
    if (src >= total) {
      // An empty file is treated as silence in either mode, which also keeps the modulo below from
      // dividing by zero.
      if (atEnd_ == AtEnd::Silence || total == 0) continue;
      // Loop wraps on the file's frame count: with 1000 frames, src 1250 reads frame 250.
      src %= total;
    }
    const auto [left, right] = fileFrame(src);
    std::uint8_t* frame = pending_.data() + i * frameBytes;
    if (stream_.channels == 1) {
      encodeSample((left + right) / 2, stream_.bits, frame);
    } else {
      encodeSample(left, stream_.bits, frame);
      encodeSample(right, stream_.bits, frame + sampleBytes);
    }
  }
}

std::pair<int, int> WavFileSource::fileFrame(std::uint64_t index) {
  // A miss reloads the cache starting at the frame wanted, so sequential reads hit the cache until
  // it is used up.
  if (index < cacheFirst_ || index >= cacheFirst_ + cacheFrames_) loadCache(index);
  // Still outside after the reload (past the file's end, or a short read): silence.
  if (index >= cacheFirst_ + cacheFrames_) return {0, 0};
  const std::uint16_t bits = info_.format.bitsPerSample;
  const std::uint8_t* p = cache_.data() + (index - cacheFirst_) * info_.format.blockAlign;
  const int left = decodeSample(p, bits);
  // The second channel's sample follows the first within the frame.
  const int right = info_.format.channels == 2 ? decodeSample(p + bits / 8, bits) : left;
  return {left, right};
}

void WavFileSource::loadCache(std::uint64_t firstFrame) {
  // Limited to the frames left; a first frame at or past the end loads none.
  const std::uint64_t frames = std::min(kCacheFrames, info_.frames() - std::min(firstFrame, info_.frames()));
  cache_.assign(frames * info_.format.blockAlign, 0);
  cacheFirst_ = firstFrame;
  // Zeroed before the read, so a failed read leaves an empty cache rather than stale frames.
  cacheFrames_ = 0;
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(info_.dataOffset + firstFrame * info_.format.blockAlign));
  file_.read(reinterpret_cast<char*>(cache_.data()), static_cast<std::streamsize>(cache_.size()));
  // Only whole frames actually read count; a short read shrinks the cache, and fileFrame then
  // gives silence for what is missing.
  cacheFrames_ = static_cast<std::uint64_t>(std::max<std::streamsize>(file_.gcount(), 0)) / info_.format.blockAlign;
}

}  // namespace px::hw
