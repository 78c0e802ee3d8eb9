// The Microsoft ADPCM codec: the format record, block decoding and the encoder with its
// predictor trial.
#include "wavedeck/store/adpcm.h"
#include "wavedeck/store/byte_order.h"
#include "wavedeck/store/riff.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace wavedeck {

namespace adpcm_codec {
namespace {

constexpr int kMinimumStep = 16;
constexpr int kSampleMin = -32768;
constexpr int kSampleMax = 32767;

using store::readLe16;
using store::writeLe16;

int signed16(const BYTE* b) { return static_cast<std::int16_t>(readLe16(b)); }

int clampSample(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, kSampleMin, kSampleMax));
}

// The step after a code. The product is formed as a 32-bit value: a file may grow its steps
// without bound, and they then wrap as 32-bit arithmetic does.
int nextStep(int step, int code) {
  const auto product = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::int64_t>(kAdpcmAdaptation[code & 15]) * step));
  return std::max(product >> 8, kMinimumStep);
}

// --- Decoding ---

// One channel's decoder: its state and its block's pair, kept in registers by the loops below.
struct ChannelDecoder {
  int sample1;
  int sample2;
  int step;
  int coefficient1;
  int coefficient2;

  int next(int nibble) {
    const int code = (nibble ^ 8) - 8;
    const int prediction = (sample1 * coefficient1 + sample2 * coefficient2) >> 8;
    const int sample = clampSample(prediction + std::int64_t{code} * step);
    step = nextStep(step, nibble);  // the old step served this sample
    sample2 = sample1;
    sample1 = sample;
    return sample;
  }
};

// Stores a decoded sample as 8-bit (offset 128) or 16-bit little-endian PCM.
template <bool EightBit>
void store(BYTE*& out, int sample) {
  if constexpr (EightBit) {
    *out++ = static_cast<BYTE>((sample >> 8) + 128);
  } else {
    writeLe16(out, static_cast<unsigned>(sample));
    out += 2;
  }
}

// The header frames (sample 2, then sample 1, of each channel) and `frames` frames of codes.
template <unsigned Channels, bool EightBit>
BYTE* decodeFrames(ChannelDecoder* decoders, const BYTE* codes, DWORD frames, BYTE* out) {
  for (unsigned c = 0; c < Channels; ++c) store<EightBit>(out, decoders[c].sample2);
  for (unsigned c = 0; c < Channels; ++c) store<EightBit>(out, decoders[c].sample1);
  if constexpr (Channels == 1) {
    ChannelDecoder mono = decoders[0];
    DWORD f = 0;
    for (; f + 1 < frames; f += 2, ++codes) {
      store<EightBit>(out, mono.next(*codes >> 4));
      store<EightBit>(out, mono.next(*codes & 15));
    }
    if (f < frames) store<EightBit>(out, mono.next(*codes >> 4));
  } else {
    ChannelDecoder left = decoders[0];
    ChannelDecoder right = decoders[1];
    for (DWORD f = 0; f < frames; ++f, ++codes) {
      store<EightBit>(out, left.next(*codes >> 4));
      store<EightBit>(out, right.next(*codes & 15));
    }
  }
  return out;
}

// Decodes one block of `bytes` (at least the header) to `out`. The end of the output, or
// nullptr for a predictor outside the pairs.
BYTE* decodeBlock(const AdpcmWaveFormat& format, const BYTE* block, DWORD bytes, bool eightBit, BYTE* out) {
  const unsigned channels = format.wf.nChannels;
  const unsigned pairs = std::min<unsigned>(format.wNumCoef, kAdpcmCoefficientCount);
  ChannelDecoder decoders[2] = {};
  for (unsigned c = 0; c < channels; ++c) {
    const unsigned predictor = block[c];
    if (predictor >= pairs) return nullptr;
    decoders[c] = {signed16(block + 3 * channels + 2 * c), signed16(block + 5 * channels + 2 * c),
                   signed16(block + channels + 2 * c), format.aCoef[predictor].coefficient1,
                   format.aCoef[predictor].coefficient2};
  }
  const BYTE* codes = block + kAdpcmHeaderBytesPerChannel * channels;
  const DWORD codeCount = (bytes - kAdpcmHeaderBytesPerChannel * channels) * 2;
  const DWORD frames = std::min<DWORD>(format.wSamplesPerBlock - 2u, codeCount / channels);
  if (channels == 1) {
    return eightBit ? decodeFrames<1, true>(decoders, codes, frames, out)
                    : decodeFrames<1, false>(decoders, codes, frames, out);
  }
  return eightBit ? decodeFrames<2, true>(decoders, codes, frames, out)
                  : decodeFrames<2, false>(decoders, codes, frames, out);
}

// --- Encoding ---

// One block's frames as 16-bit values, channel by channel, with at least five frames per
// channel (frames the block does not have read as 0).
class PcmArea {
 public:
  PcmArea(unsigned channels, unsigned framesPerBlock)
      : channels_(channels), capacity_(std::max(framesPerBlock, 5u)), samples_(std::size_t{channels} * capacity_) {}

  void fill(const PCMWAVEFORMAT& pcm, const BYTE* frames, unsigned n) {
    const bool eightBit = pcm.wBitsPerSample == 8;
    const unsigned align = pcm.wf.nBlockAlign;
    for (unsigned c = 0; c < channels_; ++c) {
      int* channel = this->channel(c);
      const BYTE* source = frames + (eightBit ? c : 2 * c);
      for (unsigned f = 0; f < n; ++f, source += align) {
        channel[f] = eightBit ? (source[0] - 128) * 256 : signed16(source);
      }
      std::fill(channel + n, channel + capacity_, 0);
    }
  }
  int* channel(unsigned c) { return samples_.data() + std::size_t{c} * capacity_; }

 private:
  unsigned channels_;
  unsigned capacity_;
  std::vector<int> samples_;
};

// --- The predictor trial ---

// Eight int lanes: lane k runs standard pair k (lane 7 runs pair 0 again and is ignored).
// GCC's vector extension: each operator acts lane by lane, a comparison gives -1 or 0. Code
// built without AVX aligns these to 16 bytes only, so the structs that hold them ask for 32.
typedef int Lanes __attribute__((vector_size(32)));
typedef unsigned UnsignedLanes __attribute__((vector_size(32)));
constexpr unsigned kLanes = 8;

// Eight encoders side by side, one a lane, each with its own pair.
struct alignas(32) LaneEncoders {
  Lanes sample1;
  Lanes sample2;
  Lanes step;
  Lanes coefficient1;
  Lanes coefficient2;
};

// Encodes a sample in every lane as encodeSample does: the encoders move on, `code` and
// `reconstructed` get each lane's code and reconstructed sample. The quotient error / step
// comes from comparing |error| with multiples of the step, which also give code x step
// without a multiplication. Encoder steps stay below 100,000, so the step products fit an int
// without the wrap a decoder must allow for.
[[gnu::always_inline]] inline void encodeLanes(LaneEncoders& e, const Lanes& sample, Lanes& code, Lanes& reconstructed) {
  const Lanes zero = sample - sample;
  const Lanes prediction = (e.sample1 * e.coefficient1 + e.sample2 * e.coefficient2) >> 8;
  const Lanes error = sample - prediction;
  const Lanes negative = error >> 31;  // -1 where the error is negative
  const Lanes magnitude = (error ^ negative) - negative;
  // How many whole steps |error| holds, up to 7, found by halves (4, 2, 1); `reached` is that
  // many steps.
  const Lanes four = (magnitude >= 4 * e.step) & 4;
  Lanes reached = four * e.step;
  const Lanes two = (magnitude >= reached + 2 * e.step) & 2;
  reached += two * e.step;
  const Lanes one = (magnitude >= reached + e.step) & 1;
  reached += one * e.step;
  // A negative error goes down to -8 steps.
  const Lanes eight = negative & (magnitude >= 8 * e.step);
  const Lanes size = eight ? zero + 8 : four + two + one;  // |code|
  const Lanes applied = eight ? 8 * e.step : reached;       // |code| x step
  code = (size ^ negative) - negative;
  reconstructed = prediction + ((applied ^ negative) - negative);
  reconstructed = reconstructed < zero + kSampleMin ? zero + kSampleMin : reconstructed;
  reconstructed = reconstructed > zero + kSampleMax ? zero + kSampleMax : reconstructed;
  // The adaptation factor of a code is that of its size (-8 has the factor at index 8): sizes
  // 0 to 7 pick their lane of the table's first eight entries.
  const Lanes factors = {kAdpcmAdaptation[0], kAdpcmAdaptation[1], kAdpcmAdaptation[2], kAdpcmAdaptation[3],
                         kAdpcmAdaptation[4], kAdpcmAdaptation[5], kAdpcmAdaptation[6], kAdpcmAdaptation[7]};
  // GCC permutes the lanes in one step; clang (the fuzz build) has no shuffle by a variable
  // index and picks them one by one.
  const Lanes index = size & 7;
#if defined(__clang__)
  Lanes factor{};
  for (int i = 0; i < 8; ++i) factor[i] = factors[index[i]];
#else
  Lanes factor = __builtin_shuffle(factors, index);
#endif
  factor = size == 8 ? zero + kAdpcmAdaptation[8] : factor;
  const Lanes next = (factor * e.step) >> 8;
  e.step = next < zero + kMinimumStep ? zero + kMinimumStep : next;
  e.sample2 = e.sample1;
  e.sample1 = reconstructed;
}

// One channel's trials: the seven pairs side by side (lane 7 runs pair 0 again, unused), and
// per pair the sum of (reconstructed - input)^2 >> 7 in a 32-bit total that wraps.
struct alignas(32) TrialLanes {
  LaneEncoders encoders;
  UnsignedLanes total;
};

// Runs the trials of `chains` channels of blocks (up to eight) over frames 3 to n, their
// chains of dependent steps interleaved so that they overlap. Built for AVX2 where the
// processor has it, for the base instruction set otherwise.
[[gnu::target_clones("avx2", "default")]] void runTrials(TrialLanes* trials, const int* const* samples,
                                                         unsigned chains, unsigned n) {
  for (unsigned f = 2; f < n; ++f) {
    for (unsigned c = 0; c < chains; ++c) {
      TrialLanes& t = trials[c];
      const Lanes sample = t.encoders.step - t.encoders.step + samples[c][f];
      Lanes code;
      Lanes reconstructed;
      encodeLanes(t.encoders, sample, code, reconstructed);
      const Lanes difference = reconstructed - sample;
      t.total += reinterpret_cast<const UnsignedLanes&>(difference) * reinterpret_cast<const UnsignedLanes&>(difference) >> 7;
    }
  }
}

// The codes of one frame of up to eight chains, one a lane (a struct, so that containers keep
// the vector's alignment).
struct alignas(32) CodeRow {
  Lanes code;
};

// Encodes frames 3 to n of `chains` channels of blocks (up to eight), chain i in lane i with
// the pair and first state `encoders` give it; the codes of frame f go to rows[f - 2].
[[gnu::target_clones("avx2", "default")]] void encodeChains(LaneEncoders& encoders, const int* const* samples,
                                                            unsigned chains, unsigned n, CodeRow* rows) {
  for (unsigned f = 2; f < n; ++f) {
    Lanes sample = encoders.step - encoders.step;
    for (unsigned i = 0; i < chains; ++i) sample[i] = samples[i][f];
    Lanes reconstructed;
    encodeLanes(encoders, sample, rows[f - 2].code, reconstructed);
  }
}

struct ChannelChoice {
  unsigned predictor = 0;
  int step = kMinimumStep;
};

// Blocks encoded together: their trials and their encoding run side by side, up to eight
// chains of a channel of a block.
constexpr unsigned kBlocksTogether = 4;
constexpr unsigned kMaxChains = 2 * kBlocksTogether;

// The channels of a group of blocks of n frames each, chain i being channel i % channels of
// block i / channels.
struct BlockGroup {
  std::array<const int*, kMaxChains> samples{};
  unsigned chains = 0;
  unsigned channels = 0;
  unsigned n = 0;
};

// Per chain, the standard pair whose trial errs least (the lower index on equal totals), each
// trial starting from frames 2 and 1 and its pair's InitialAdpcmDelta.
void choosePredictors(const BlockGroup& group, ChannelChoice* choice) {
  std::array<TrialLanes, kMaxChains> trials;
  alignas(32) Lanes firstSteps[kMaxChains];
  for (unsigned c = 0; c < group.chains; ++c) {
    LaneEncoders& e = trials[c].encoders;
    const int* samples = group.samples[c];
    trials[c].total = trials[c].total ^ trials[c].total;
    for (unsigned k = 0; k < kLanes; ++k) {
      const AdpcmCoefficients& pair = kAdpcmStandardPairs[k % kAdpcmCoefficientCount];
      e.coefficient1[k] = pair.coefficient1;
      e.coefficient2[k] = pair.coefficient2;
      e.step[k] = InitialAdpcmDelta(pair.coefficient1, pair.coefficient2, std::span<const int, 5>(samples, 5));
      e.sample1[k] = samples[1];
      e.sample2[k] = samples[0];
    }
    firstSteps[c] = e.step;
  }
  runTrials(trials.data(), group.samples.data(), group.chains, group.n);
  for (unsigned c = 0; c < group.chains; ++c) {
    choice[c] = {0, firstSteps[c][0]};
    for (unsigned k = 1; k < kAdpcmCoefficientCount; ++k) {
      if (trials[c].total[k] < trials[c].total[choice[c].predictor]) choice[c] = {k, firstSteps[c][k]};
    }
  }
}

// The bytes of one block of n frames: the header and the whole code bytes.
DWORD blockBytes(unsigned channels, unsigned n) {
  return kAdpcmHeaderBytesPerChannel * channels + (n - std::min(n, 2u)) * channels / 2;
}

// Encodes the group's blocks one after the other into `out`; the bytes written. `codes` has
// a row for every frame of a block.
DWORD encodeBlocks(const BlockGroup& group, std::vector<CodeRow>& codes, BYTE* out) {
  const unsigned channels = group.channels;
  std::array<ChannelChoice, kMaxChains> choice;
  choosePredictors(group, choice.data());
  const DWORD bytes = blockBytes(channels, group.n);
  LaneEncoders encoders{};
  for (unsigned i = 0; i < group.chains; ++i) {
    BYTE* block = out + (i / channels) * bytes;
    const unsigned c = i % channels;
    const int* samples = group.samples[i];
    const AdpcmCoefficients& pair = kAdpcmStandardPairs[choice[i].predictor];
    encoders.sample1[i] = samples[1];
    encoders.sample2[i] = samples[0];
    encoders.step[i] = choice[i].step;
    encoders.coefficient1[i] = pair.coefficient1;
    encoders.coefficient2[i] = pair.coefficient2;
    block[c] = static_cast<BYTE>(choice[i].predictor);
    writeLe16(block + channels + 2 * c, static_cast<unsigned>(choice[i].step));
    writeLe16(block + 3 * channels + 2 * c, static_cast<unsigned>(samples[1]));
    writeLe16(block + 5 * channels + 2 * c, static_cast<unsigned>(samples[0]));
  }
  encodeChains(encoders, group.samples.data(), group.chains, group.n, codes.data());
  // Code k of a block is frame 3 + k / channels of channel k % channels; two codes a byte,
  // the first high. A code without its pair at the end of a mono block is not written.
  const DWORD codeCount = (group.n - std::min(group.n, 2u)) * channels;
  for (unsigned i = 0; i < group.chains; i += channels) {
    BYTE* codeBytes = out + (i / channels) * bytes + kAdpcmHeaderBytesPerChannel * channels;
    for (DWORD k = 0; k + 1 < codeCount; k += 2) {
      const Lanes& first = codes[k / channels].code;
      const Lanes& second = codes[(k + 1) / channels].code;
      const int high = first[i + k % channels] & 15;
      const int low = second[i + (k + 1) % channels] & 15;
      codeBytes[k / 2] = static_cast<BYTE>(high << 4 | low);
    }
  }
  return group.chains / channels * bytes;
}

}  // namespace
}  // namespace adpcm_codec

void EncodeAdpcmFormat(const AdpcmWaveFormat& format, BYTE* out) {
  using namespace adpcm_codec;
  EncodeWaveFormat(PCMWAVEFORMAT{format.wf, format.wBitsPerSample}, out);
  writeLe16(out + 16, format.cbSize);
  writeLe16(out + 18, format.wSamplesPerBlock);
  writeLe16(out + 20, format.wNumCoef);
  for (unsigned i = 0; i < kAdpcmCoefficientCount; ++i) {
    writeLe16(out + 22 + 4 * i, static_cast<unsigned>(format.aCoef[i].coefficient1));
    writeLe16(out + 24 + 4 * i, static_cast<unsigned>(format.aCoef[i].coefficient2));
  }
}

AdpcmWaveFormat DecodeAdpcmFormat(const BYTE* chunk, DWORD bytes) {
  using namespace adpcm_codec;
  AdpcmWaveFormat format;
  if (bytes < 22) return format;
  const PCMWAVEFORMAT head = DecodeWaveFormat(chunk);
  format.wf = head.wf;
  format.wBitsPerSample = head.wBitsPerSample;
  format.cbSize = readLe16(chunk + 16);
  format.wSamplesPerBlock = readLe16(chunk + 18);
  format.wNumCoef = readLe16(chunk + 20);
  for (unsigned i = 0; i < kAdpcmCoefficientCount && 26 + 4 * i <= bytes; ++i) {
    format.aCoef[i] = {static_cast<short>(signed16(chunk + 22 + 4 * i)),
                       static_cast<short>(signed16(chunk + 24 + 4 * i))};
  }
  return format;
}

BOOL IsStandardAdpcm(const AdpcmWaveFormat& format) {
  if (format.wf.wFormatTag != WAVE_FORMAT_ADPCM) return 0;
  if (format.wf.nChannels != 1 && format.wf.nChannels != 2) return 0;
  if (format.wBitsPerSample != kAdpcmBitsPerSample || format.wNumCoef != kAdpcmCoefficientCount) return 0;
  for (unsigned i = 0; i < kAdpcmCoefficientCount; ++i) {
    if (format.aCoef[i].coefficient1 != kAdpcmStandardPairs[i].coefficient1 ||
        format.aCoef[i].coefficient2 != kAdpcmStandardPairs[i].coefficient2) {
      return 0;
    }
  }
  return 1;
}

BOOL IsPcmFormat(const PCMWAVEFORMAT& format) {
  return format.wf.wFormatTag == WAVE_FORMAT_PCM && (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
         (format.wf.nChannels == 1 || format.wf.nChannels == 2);
}

BOOL ConvertWaveHeader(const PCMWAVEFORMAT& pcm, AdpcmWaveFormat& adpcm) {
  using namespace adpcm_codec;
  if (!IsPcmFormat(pcm)) return 0;
  const std::uint64_t channels = pcm.wf.nChannels;
  const std::uint64_t rate = pcm.wf.nSamplesPerSec;
  std::uint64_t blockAlign = 256 * channels;
  if (rate > 11025) blockAlign *= rate / 11000;
  const std::uint64_t samplesPerBlock = ((blockAlign - 7 * channels) * 8) / (4 * channels) + 2;
  // A rate so high that the block no longer fits the record's 16-bit fields has no record.
  if (blockAlign > 0xFFFF || samplesPerBlock > 0xFFFF) return 0;
  const std::uint64_t a = (rate * 4 * channels) / 8;
  const std::uint64_t average = a + 7 * channels * (a / blockAlign + 1);

  AdpcmWaveFormat record;
  record.wf.wFormatTag = WAVE_FORMAT_ADPCM;
  record.wf.nChannels = pcm.wf.nChannels;
  record.wf.nSamplesPerSec = pcm.wf.nSamplesPerSec;
  record.wf.nAvgBytesPerSec = static_cast<DWORD>(average);
  record.wf.nBlockAlign = static_cast<WORD>(blockAlign);
  record.wBitsPerSample = kAdpcmBitsPerSample;
  record.cbSize = kAdpcmExtraBytes;
  record.wSamplesPerBlock = static_cast<WORD>(samplesPerBlock);
  record.wNumCoef = kAdpcmCoefficientCount;
  record.aCoef = kAdpcmStandardPairs;
  adpcm = record;
  return 1;
}

DWORD DecodeAdpcmBlocks(const AdpcmWaveFormat& format, const BYTE* input, const PCMWAVEFORMAT& output, BYTE* out,
                        DWORD inputBytes) {
  using namespace adpcm_codec;
  const unsigned channels = format.wf.nChannels;
  const DWORD blockAlign = format.wf.nBlockAlign;
  const DWORD header = kAdpcmHeaderBytesPerChannel * channels;
  if (channels < 1 || channels > 2 || blockAlign < header || format.wSamplesPerBlock < 2) return 0;
  const bool eightBit = output.wBitsPerSample == 8;
  BYTE* end = out;
  DWORD position = 0;
  while (inputBytes - position >= header) {
    const DWORD bytes = std::min(blockAlign, inputBytes - position);
    end = decodeBlock(format, input + position, bytes, eightBit, end);
    if (end == nullptr) return 0;
    position += bytes;
  }
  return static_cast<DWORD>(end - out);
}

int InitialAdpcmDelta(int coefficient1, int coefficient2, std::span<const int, 5> s) {
  using namespace adpcm_codec;
  auto p = [&](int a, int b) { return (a * coefficient1 + b * coefficient2) >> 8; };
  const int delta = (std::abs(s[2] - p(s[1], s[0])) + std::abs(s[3] - p(s[2], s[1])) + std::abs(s[4] - p(s[3], s[2]))) / 12;
  return std::max(delta, kMinimumStep);
}

DWORD EncodeAdpcm(const PCMWAVEFORMAT& pcm, const BYTE* frames, const AdpcmWaveFormat& format, BYTE* out,
                  DWORD pcmBytes) {
  using namespace adpcm_codec;
  const unsigned channels = format.wf.nChannels;
  const unsigned framesPerBlock = format.wSamplesPerBlock;
  const unsigned align = pcm.wf.nBlockAlign;
  if (!IsPcmFormat(pcm) || channels != pcm.wf.nChannels || framesPerBlock == 0 ||
      align < channels * (pcm.wBitsPerSample / 8u)) {
    return 0;
  }
  std::vector<PcmArea> areas(kBlocksTogether, PcmArea(channels, framesPerBlock));
  std::vector<CodeRow> codes(framesPerBlock);
  DWORD remaining = pcmBytes / align;
  DWORD written = 0;
  while (remaining > 0) {
    // Up to four whole blocks together; a shorter last block on its own.
    BlockGroup group;
    group.channels = channels;
    group.n = std::min<DWORD>(framesPerBlock, remaining);
    for (unsigned b = 0; b < kBlocksTogether && remaining >= group.n && (b == 0 || group.n == framesPerBlock); ++b) {
      areas[b].fill(pcm, frames, group.n);
      for (unsigned c = 0; c < channels; ++c) group.samples[group.chains++] = areas[b].channel(c);
      frames += std::size_t{group.n} * align;
      remaining -= group.n;
    }
    written += encodeBlocks(group, codes, out + written);
  }
  return written;
}

}  // namespace wavedeck
