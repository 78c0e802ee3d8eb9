// What the ADPCM tests share: ADPCM files put together byte by byte, sounds to encode, a look
// at the chunks of a written file, and the boxes with their area.
#pragma once

#include "wavedeck/store/tests/store_fixture.h"
#include "wavedeck/testsupport/riff_builder.h"

#include <cmath>
#include <cstring>

namespace wavedeck::testing {

// The seven standard predictor pairs, as the format lists them.
inline constexpr int kStandardPairs[7][2] = {{256, 0},   {512, -256}, {0, 0},     {192, 64},
                                             {240, 0},   {460, -208}, {392, -232}};

// A 50-byte ADPCM "fmt " body with the standard pairs.
inline std::vector<BYTE> adpcmFmt(WORD tag, WORD channels, DWORD rate, DWORD average, WORD blockAlign, WORD bits,
                                  WORD samplesPerBlock) {
  std::vector<BYTE> body;
  putLe(body, tag, 2);
  putLe(body, channels, 2);
  putLe(body, rate, 4);
  putLe(body, average, 4);
  putLe(body, blockAlign, 2);
  putLe(body, bits, 2);
  putLe(body, 32, 2);
  putLe(body, samplesPerBlock, 2);
  putLe(body, 7, 2);
  for (const auto& pair : kStandardPairs) {
    putLe(body, static_cast<DWORD>(pair[0]) & 0xFFFF, 2);
    putLe(body, static_cast<DWORD>(pair[1]) & 0xFFFF, 2);
  }
  return body;
}

// An ADPCM wave file: "fmt ", "fact" with the frame count, "data".
inline std::vector<BYTE> adpcmWave(const std::vector<BYTE>& fmt, DWORD frames, const std::vector<BYTE>& data) {
  std::vector<BYTE> count;
  putLe(count, frames, 4);
  return riffFile({{"fmt ", fmt}, {"fact", count}, {"data", data}});
}

inline std::vector<BYTE> blocksOf(const std::vector<BYTE>& block, int count) {
  std::vector<BYTE> out;
  for (int i = 0; i < count; ++i) out.insert(out.end(), block.begin(), block.end());
  return out;
}

inline std::vector<BYTE> truncated(std::vector<BYTE> bytes, std::size_t cut) {
  bytes.resize(bytes.size() - cut);
  return bytes;
}

// Two tones and a little noise, full of the changes an encoder has to follow.
inline std::vector<BYTE> sineBytes(std::size_t frames, WORD channels, DWORD rate, WORD bits) {
  std::vector<BYTE> out;
  std::uint32_t noise = 12345;
  for (std::size_t f = 0; f < frames; ++f) {
    for (WORD c = 0; c < channels; ++c) {
      const double t = static_cast<double>(f) / rate;
      noise = noise * 1664525u + 1013904223u;
      const double value = 14000 * std::sin(2 * M_PI * (440 + 210 * c) * t) + 9000 * std::sin(2 * M_PI * 3150 * t) +
                           static_cast<int>(noise >> 22) - 512;
      const int sample = static_cast<int>(std::lround(value));
      if (bits == 8) {
        out.push_back(static_cast<BYTE>((sample >> 8) + 128));
      } else {
        out.push_back(static_cast<BYTE>(sample));
        out.push_back(static_cast<BYTE>(sample >> 8));
      }
    }
  }
  return out;
}

inline std::vector<int> samples16(const std::vector<BYTE>& bytes) {
  std::vector<int> samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
  }
  return samples;
}

struct FileChunk {
  std::string id;
  std::vector<BYTE> body;
};

// The chunks inside the RIFF form of a whole file, each body as its size says.
inline std::vector<FileChunk> chunksOf(const std::vector<BYTE>& file) {
  std::vector<FileChunk> chunks;
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    FileChunk chunk;
    chunk.id.assign(reinterpret_cast<const char*>(&file[at]), 4);
    DWORD size = 0;
    std::memcpy(&size, &file[at + 4], 4);
    const std::size_t end = std::min<std::size_t>(file.size(), at + 8 + size);
    chunk.body.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8), file.begin() + static_cast<std::ptrdiff_t>(end));
    chunks.push_back(chunk);
    at = at + 8 + size + (size & 1);
  }
  return chunks;
}

inline std::vector<BYTE> chunkBody(const std::vector<BYTE>& file, const std::string& id) {
  for (auto& chunk : chunksOf(file)) {
    if (chunk.id == id) return chunk.body;
  }
  return {};
}

// One box, with the area that showed it.
struct AreaBox {
  long long area = 0;
  long long place = 0;
  long long detail = 0;
  long long text = 0;
  bool operator==(const AreaBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const AreaBox& box) {
  return out << "{area " << box.area << ", place " << box.place << ", detail " << box.detail << ", text " << box.text
             << "}";
}

class AdpcmTest : public StoreTest {
 protected:
  std::vector<AreaBox> adpcmBoxes() {
    std::vector<AreaBox> shown;
    for (const auto& entry : log().ofKind("common.box")) {
      EXPECT_EQ(entry.number("caption"), 1001);
      EXPECT_EQ(entry.number("style"), 48);
      shown.push_back({entry.number("area"), entry.number("place"), entry.number("detail"), entry.number("text")});
    }
    return shown;
  }
};

}  // namespace wavedeck::testing
