// Wave files put together byte by byte for the recorder's tests: plain PCM files, and files
// no tool would write (odd chunks, sizes that lie, other forms).
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/wave.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wavedeck::testing {

// `value` as `bytes` little-endian bytes.
void putLe(std::vector<BYTE>& out, DWORD value, int bytes);
// A four-character chunk id, padded with spaces.
void putId(std::vector<BYTE>& out, const std::string& id);

struct Chunk {
  Chunk(std::string chunkId, std::vector<BYTE> chunkBody, std::optional<DWORD> declared = std::nullopt);
  std::string id;
  std::vector<BYTE> body;
  std::optional<DWORD> declaredSize;  // a size that lies about the body
};

// A "fmt " body: the 16 bytes of the PCM format, then `extra` zero bytes.
std::vector<BYTE> fmtBody(WORD tag, WORD channels, DWORD rate, WORD align, WORD bits, int extra = 0);
// A "fmt " body holding `format`'s fields just as they are.
std::vector<BYTE> fmtBody(const PCMWAVEFORMAT& format);

// The chunks (each padded to an even length) inside a RIFF chunk of form `form`.
std::vector<BYTE> riffFile(const std::vector<Chunk>& chunks, const std::string& form = "WAVE",
                           const std::string& riffId = "RIFF");

// The PCM format block of `channels` x `bits` at `rate` (align and byte rate worked out).
PCMWAVEFORMAT PcmFormat(DWORD rate, WORD channels, WORD bits);

// A plain PCM wave file.
std::vector<BYTE> pcmWave(WORD channels, DWORD rate, WORD bits, const std::vector<BYTE>& data);
// A wave file of a format chunk holding `format` as given and a data chunk.
std::vector<BYTE> waveFile(const PCMWAVEFORMAT& format, const std::vector<BYTE>& data);

// A format-0 Standard MIDI File of `division` ticks per quarter: one tempo, one note held
// for `ticks`.
std::vector<BYTE> SmfFile(unsigned microsPerQuarter, unsigned ticks, unsigned division);

// Writes `bytes` as the whole of the host file `path`.
void writeBytes(const std::filesystem::path& path, const std::vector<BYTE>& bytes);

}  // namespace wavedeck::testing
