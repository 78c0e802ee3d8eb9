// Wave files put together byte by byte, for files no tool would write.
#pragma once

#include "platform/core/types.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wavedeck::testing {

inline void putLe(std::vector<BYTE>& out, DWORD value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

inline void putId(std::vector<BYTE>& out, const std::string& id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(i < static_cast<int>(id.size()) ? id[i] : ' '));
}

struct Chunk {
  Chunk(std::string chunkId, std::vector<BYTE> chunkBody, std::optional<DWORD> declared = std::nullopt)
      : id(std::move(chunkId)), body(std::move(chunkBody)), declaredSize(declared) {}
  std::string id;
  std::vector<BYTE> body;
  std::optional<DWORD> declaredSize;  // a size that lies about the body
};

// A "fmt " body: the 16 bytes of the PCM format, then `extra` zero bytes.
inline std::vector<BYTE> fmtBody(WORD tag, WORD channels, DWORD rate, WORD align, WORD bits, int extra = 0) {
  std::vector<BYTE> body;
  putLe(body, tag, 2);
  putLe(body, channels, 2);
  putLe(body, rate, 4);
  putLe(body, rate * align, 4);
  putLe(body, align, 2);
  putLe(body, bits, 2);
  for (int i = 0; i < extra; ++i) body.push_back(0);
  return body;
}

// The chunks (each padded to an even length) inside a RIFF chunk of form `form`.
inline std::vector<BYTE> riffFile(const std::vector<Chunk>& chunks, const std::string& form = "WAVE",
                                  const std::string& riffId = "RIFF") {
  std::vector<BYTE> inner;
  putId(inner, form);
  for (const auto& chunk : chunks) {
    putId(inner, chunk.id);
    putLe(inner, chunk.declaredSize.value_or(static_cast<DWORD>(chunk.body.size())), 4);
    inner.insert(inner.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.body.size() % 2) inner.push_back(0);
  }
  std::vector<BYTE> file;
  putId(file, riffId);
  putLe(file, static_cast<DWORD>(inner.size()), 4);
  file.insert(file.end(), inner.begin(), inner.end());
  return file;
}

// A plain PCM wave file.
inline std::vector<BYTE> pcmWave(WORD channels, DWORD rate, WORD bits, const std::vector<BYTE>& data) {
  const WORD align = static_cast<WORD>(channels * ((bits + 7) / 8));
  return riffFile({{"fmt ", fmtBody(1, channels, rate, align, bits)}, {"data", data}});
}

}  // namespace wavedeck::testing
