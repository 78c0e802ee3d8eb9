// Microsoft ADPCM (format tag 2, 4 bits per sample): the codec and the wave files that carry
// it. An ADPCM file is never edited as it stands: loading decodes it into a new 8-bit PCM
// buffer of the store, and saving encodes a PCM buffer block by block into a new file.
//
// Block layout (the format's own): per channel the predictor index (u8), per channel the first
// step (i16), per channel sample 1 (i16, the block's second frame), per channel sample 2 (i16,
// the block's first frame), then the 4-bit codes of frames 3 onwards, two to a byte with the
// first code in the high half, the channels interleaved frame by frame.
//
// File layout written: "RIFF" "WAVE", "fmt " (the 50-byte record), "fact" (u32 frame count),
// "data" (the blocks). Reading finds "fmt ", then "fact" after it, then "data" after that.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/wave.h"

#include <array>
#include <span>

namespace wavedeck {

inline constexpr WORD WAVE_FORMAT_ADPCM = 2;
inline constexpr WORD kAdpcmBitsPerSample = 4;
inline constexpr WORD kAdpcmExtraBytes = 32;
inline constexpr WORD kAdpcmCoefficientCount = 7;
inline constexpr DWORD kAdpcmFormatBytes = 50;   // the "fmt " record written
inline constexpr DWORD kAdpcmHeaderBytesPerChannel = 7;

struct AdpcmCoefficients {
  short coefficient1;
  short coefficient2;
};

// The format's seven standard predictor pairs, in their standard order.
inline constexpr std::array<AdpcmCoefficients, kAdpcmCoefficientCount> kAdpcmStandardPairs = {{
    {256, 0},
    {512, -256},
    {0, 0},
    {192, 64},
    {240, 0},
    {460, -208},
    {392, -232},
}};

// Step adaptation by 4-bit code (code & 15), in 1/256.
inline constexpr std::array<int, 16> kAdpcmAdaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                                         768, 614, 512, 409, 307, 230, 230, 230};

// The ADPCM format record of a "fmt " chunk. A record read from a file keeps its pair count
// as given and at most the first seven pairs.
struct AdpcmWaveFormat {
  WAVEFORMAT wf{0, 0, 0, 0, 0};
  WORD wBitsPerSample = 0;
  WORD cbSize = 0;
  WORD wSamplesPerBlock = 0;
  WORD wNumCoef = 0;
  std::array<AdpcmCoefficients, kAdpcmCoefficientCount> aCoef{};
};

// The record as the "fmt " chunk stores it (50 bytes, little-endian), and back from a chunk of
// `bytes` (at least 22; pairs beyond the chunk read as 0).
void EncodeAdpcmFormat(const AdpcmWaveFormat& format, BYTE* out);
AdpcmWaveFormat DecodeAdpcmFormat(const BYTE* chunk, DWORD bytes);

// A record this program reads: tag 2, 1 or 2 channels, 4 bits, exactly the seven standard
// pairs in order. Rate, block align, samples per block and extra size are not judged here.
BOOL IsStandardAdpcm(const AdpcmWaveFormat& format);
// Tag 1, 8 or 16 bits, 1 or 2 channels.
BOOL IsPcmFormat(const PCMWAVEFORMAT& format);

// The record written for a PCM format: 1 when `pcm` is PCM (and its ADPCM block fits the
// record's 16-bit fields), else 0 and `adpcm` untouched.
BOOL ConvertWaveHeader(const PCMWAVEFORMAT& pcm, AdpcmWaveFormat& adpcm);

// Decodes the blocks of `input` (`inputBytes`, one block every block align) into 8- or 16-bit
// PCM of `output`'s width. A block gives at most samples-per-block frames and stops at the end
// of its own codes; a header cut short ends the run; a predictor index outside the pairs makes
// the whole run give nothing. `out` holds samples per block frames for every block begun. The
// bytes written.
DWORD DecodeAdpcmBlocks(const AdpcmWaveFormat& format, const BYTE* input, const PCMWAVEFORMAT& output, BYTE* out,
                        DWORD inputBytes);

// Encodes `pcmBytes` of 8- or 16-bit frames of `pcm` block after block of `format` (samples
// per block frames each, the last one shorter); each block takes, per channel, the standard
// pair whose trial run from InitialAdpcmDelta errs least. A last mono code without its pair is
// not written. The bytes written to `out`.
DWORD EncodeAdpcm(const PCMWAVEFORMAT& pcm, const BYTE* frames, const AdpcmWaveFormat& format, BYTE* out,
                  DWORD pcmBytes);

// The first step of a block from its first five samples s0..s4 of one channel, at least 16.
int InitialAdpcmDelta(int coefficient1, int coefficient2, std::span<const int, 5> samples);

// Reads an ADPCM wave file into a new 8-bit PCM buffer (its frame count the "fact" count).
// The index, or 0 after a message (area 6031).
UINT LoadAdpcmFile(LPCSTR path);
// Writes buffer `index` as an ADPCM wave file, through a temporary file moved over `path` only
// when complete. 1 written; 0 after a message (area 6031), or without one for an unused slot.
BOOL SaveAdpcmFile(LPCSTR path, UINT index);

}  // namespace wavedeck
