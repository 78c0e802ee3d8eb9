/*
 * Builds RIFF wave files and Standard MIDI files in memory for tests. A Chunk carries an id, a
 * body and an optional declared size. riffFile writes each chunk as id, size, body and pad, then
 * wraps them in a form header whose size is measured from the bytes written, so the outer size
 * stays true even when a chunk's size lies. The fmtBody variants write the 16 little-endian bytes
 * of a PCM format. PcmFormat and pcmWave work out align and byte rate themselves, while waveFile
 * writes a format exactly as given.
 */
#include "wavedeck/testsupport/riff_builder.h"

#include "platform/kernel/bytestream.h"

#include <fstream>
#include <utility>

namespace wavedeck::testing {

namespace {

// Character `i` of a four-character id, spaces after its end.
BYTE idByte(const std::string& id, std::size_t i) { return static_cast<BYTE>(i < id.size() ? id[i] : ' '); }

// Ids shorter than four characters are padded with spaces; longer ones are cut to four.
void writeId(px::ByteWriter& out, const std::string& id) {
  for (std::size_t i = 0; i < 4; ++i) out.u8(idByte(id, i));
}

}  // namespace

void putLe(std::vector<BYTE>& out, DWORD value, int bytes) {
  // Lowest byte first; 0x1234 in 3 bytes gives 34 12 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

void putId(std::vector<BYTE>& out, const std::string& id) {
  for (std::size_t i = 0; i < 4; ++i) out.push_back(idByte(id, i));
}

Chunk::Chunk(std::string chunkId, std::vector<BYTE> chunkBody, std::optional<DWORD> declared)
    : id(std::move(chunkId)), body(std::move(chunkBody)), declaredSize(declared) {}

std::vector<BYTE> fmtBody(WORD tag, WORD channels, DWORD rate, WORD align, WORD bits, int extra) {
  PCMWAVEFORMAT format{};
  format.wf.wFormatTag = tag;
  format.wf.nChannels = channels;
  format.wf.nSamplesPerSec = rate;
  format.wf.nAvgBytesPerSec = rate * align;
  format.wf.nBlockAlign = align;
  format.wBitsPerSample = bits;
  std::vector<BYTE> body = fmtBody(format);
  // A zero or negative `extra` adds nothing.
  body.insert(body.end(), static_cast<std::size_t>(extra > 0 ? extra : 0), 0);
  return body;
}

std::vector<BYTE> fmtBody(const PCMWAVEFORMAT& format) {
  px::ByteWriter body;
  body.u16(format.wf.wFormatTag);
  body.u16(format.wf.nChannels);
  body.u32(format.wf.nSamplesPerSec);
  body.u32(format.wf.nAvgBytesPerSec);
  body.u16(format.wf.nBlockAlign);
  body.u16(format.wBitsPerSample);
  return body.take();
}

std::vector<BYTE> riffFile(const std::vector<Chunk>& chunks, const std::string& form, const std::string& riffId) {
  px::ByteWriter inner;
  writeId(inner, form);
  for (const auto& chunk : chunks) {
    writeId(inner, chunk.id);
    // Only the size field takes the declared value. The body and its pad are written at their true
    // length, so a lying size misplaces the next chunk for a reader.
    inner.u32(chunk.declaredSize.value_or(static_cast<DWORD>(chunk.body.size())));
    inner.bytes(chunk.body);
    // The pad byte is not counted in the chunk's own size field.
    if (chunk.body.size() % 2) inner.u8(0);
  }
  const std::vector<BYTE> innerBytes = inner.take();
  px::ByteWriter file;
  writeId(file, riffId);
  // Counts the form id and every chunk; one 3-byte "data" chunk gives 4 + 8 + 3 + 1 = 16.
  file.u32(static_cast<DWORD>(innerBytes.size()));
  file.bytes(innerBytes);
  return file.take();
}

PCMWAVEFORMAT PcmFormat(DWORD rate, WORD channels, WORD bits) {
  PCMWAVEFORMAT f;
  f.wf.wFormatTag = WAVE_FORMAT_PCM;
  f.wf.nChannels = channels;
  f.wf.nSamplesPerSec = rate;
  // Bits are divided down here: 2 channels x 16 bits give 4, so 22050 Hz gives 88200 bytes a
  // second.
  f.wf.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.wf.nAvgBytesPerSec = rate * f.wf.nBlockAlign;
  f.wBitsPerSample = bits;
  return f;
}

std::vector<BYTE> pcmWave(WORD channels, DWORD rate, WORD bits, const std::vector<BYTE>& data) {
  // Bits are rounded up to whole bytes here, so 12-bit mono gets an align of 2, where PcmFormat
  // gives 1.
  const WORD align = static_cast<WORD>(channels * ((bits + 7) / 8));
  return riffFile({{"fmt ", fmtBody(1, channels, rate, align, bits)}, {"data", data}});
}

std::vector<BYTE> waveFile(const PCMWAVEFORMAT& format, const std::vector<BYTE>& data) {
  return riffFile({{"fmt ", fmtBody(format)}, {"data", data}});
}

std::vector<BYTE> SmfFile(unsigned microsPerQuarter, unsigned ticks, unsigned division) {
  // Delta 0, tempo meta event with three big-endian bytes of microseconds per quarter; delta 0,
  // note-on of key 60 at velocity 100.
  std::vector<BYTE> track = {0x00, 0xFF, 0x51, 0x03, static_cast<BYTE>(microsPerQuarter >> 16),
                             static_cast<BYTE>(microsPerQuarter >> 8), static_cast<BYTE>(microsPerQuarter),
                             0x00, 0x90, 60, 100};
  // The delta time as a variable-length quantity.
  std::vector<BYTE> delta;
  unsigned value = ticks;
  // Seven bits a byte, most significant first, with the high bit set on all but the last. 200
  // ticks gives 81 48.
  delta.insert(delta.begin(), static_cast<BYTE>(value & 0x7F));
  while ((value >>= 7) != 0) delta.insert(delta.begin(), static_cast<BYTE>(0x80 | (value & 0x7F)));
  track.insert(track.end(), delta.begin(), delta.end());
  // Note-off of key 60, then the end-of-track meta event at delta 0.
  track.insert(track.end(), {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
  // Header length 6, format 0, one track, and the division big-endian.
  std::vector<BYTE> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                           static_cast<BYTE>(division >> 8), static_cast<BYTE>(division & 0xFF),
                           'M', 'T', 'r', 'k'};
  const auto size = static_cast<DWORD>(track.size());
  // The track length is big-endian, unlike the RIFF sizes.
  out.insert(out.end(), {static_cast<BYTE>(size >> 24), static_cast<BYTE>(size >> 16), static_cast<BYTE>(size >> 8),
                         static_cast<BYTE>(size)});
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

void writeBytes(const std::filesystem::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream file(path, std::ios::binary);
  // Any existing file is replaced; a failure to open or write is not reported.
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace wavedeck::testing
