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

int predict(int sample1, int sample2, const AdpcmCoefficients& pair) {
  return (sample1 * pair.coefficient1 + sample2 * pair.coefficient2) >> 8;
}

// The step after a code. The product is formed as a 32-bit value: a file may grow its steps
// without bound, and they then wrap as 32-bit arithmetic does.
int nextStep(int step, int code) {
  const auto product = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::int64_t>(kAdpcmAdaptation[code & 15]) * step));
  return std::max(product >> 8, kMinimumStep);
}

// The state of one channel between frames.
struct ChannelState {
  int sample1 = 0;  // the latest sample
  int sample2 = 0;  // the one before it
  int step = kMinimumStep;
};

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

// A code and the code times the step.
struct Quantized {
  int code;
  int scaled;
};

// error / step truncated toward zero and clamped to -8..7, without a division: |error| is
// compared with multiples of the step, halving the range of the answer each time (4, 2, 1).
// Encoder steps stay below 100,000 (samples are 16-bit), so eight of them fit an int.
inline Quantized quantize(int error, int step) {
  const int magnitude = std::abs(error);
  const int four = magnitude >= 4 * step ? 4 : 0;
  int reached = four * step;
  const int two = magnitude >= reached + 2 * step ? 2 : 0;
  reached += two * step;
  const int one = magnitude >= reached + step ? 1 : 0;
  reached += one * step;
  if (error >= 0) return {four + two + one, reached};
  if (magnitude >= 8 * step) return {-8, -8 * step};
  return {-(four + two + one), -reached};
}

// Encodes one sample: the code, with `state` moved on to the reconstructed sample.
int encodeSample(ChannelState& state, const AdpcmCoefficients& pair, int sample) {
  const int prediction = predict(state.sample1, state.sample2, pair);
  const Quantized q = quantize(sample - prediction, state.step);
  const int reconstructed = std::clamp(prediction + q.scaled, kSampleMin, kSampleMax);
  state.step = nextStep(state.step, q.code);
  state.sample2 = state.sample1;
  state.sample1 = reconstructed;
  return q.code;
}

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
// GCC's vector extension: each operator acts lane by lane, a comparison gives -1 or 0.
typedef int Lanes __attribute__((vector_size(32)));
typedef unsigned UnsignedLanes __attribute__((vector_size(32)));
constexpr unsigned kLanes = 8;

// One channel's trials: the seven pairs side by side.
struct TrialLanes {
  Lanes sample1;
  Lanes sample2;
  Lanes step;
  UnsignedLanes total;
};

// Runs the trials of `channels` channels (1 or 2) over frames 3 to n, the channels' chains
// interleaved. Each lane does what encodeSample does, and sums (reconstructed - input)^2 >> 7
// into a 32-bit total that wraps. The quotient error / step comes from comparing |error| with
// multiples of the step, which also give code x step without a multiplication. Encoder steps
// stay below 100,000, so the step products fit an int without the wrap a decoder must allow
// for. Built for AVX2 where the processor has it, for the base instruction set otherwise.
[[gnu::target_clones("avx2", "default")]] void runTrials(TrialLanes* trials, const int* const* samples,
                                                         unsigned channels, unsigned n) {
  Lanes coefficient1;
  Lanes coefficient2;
  for (unsigned k = 0; k < kLanes; ++k) {
    coefficient1[k] = kAdpcmStandardPairs[k % kAdpcmCoefficientCount].coefficient1;
    coefficient2[k] = kAdpcmStandardPairs[k % kAdpcmCoefficientCount].coefficient2;
  }
  const Lanes zero = coefficient1 - coefficient1;
  const Lanes lowest = zero + kSampleMin;
  const Lanes highest = zero + kSampleMax;
  const Lanes minimumStep = zero + kMinimumStep;
  for (unsigned f = 2; f < n; ++f) {
    for (unsigned c = 0; c < channels; ++c) {
      TrialLanes& t = trials[c];
      const Lanes sample = zero + samples[c][f];
      const Lanes prediction = (t.sample1 * coefficient1 + t.sample2 * coefficient2) >> 8;
      const Lanes error = sample - prediction;
      const Lanes negative = error >> 31;  // -1 where the error is negative
      const Lanes magnitude = (error ^ negative) - negative;
      // How many whole steps |error| holds, up to 7, found by halves (4, 2, 1); `reached` is
      // that many steps.
      const Lanes four = (magnitude >= 4 * t.step) & 4;
      Lanes reached = four * t.step;
      const Lanes two = (magnitude >= reached + 2 * t.step) & 2;
      reached += two * t.step;
      const Lanes one = (magnitude >= reached + t.step) & 1;
      reached += one * t.step;
      // A negative error goes down to -8 steps.
      const Lanes eight = negative & (magnitude >= 8 * t.step);
      const Lanes size = eight ? zero + 8 : four + two + one;  // |code|
      const Lanes applied = eight ? 8 * t.step : reached;       // |code| x step
      Lanes reconstructed = prediction + ((applied ^ negative) - negative);
      reconstructed = reconstructed < lowest ? lowest : reconstructed;
      reconstructed = reconstructed > highest ? highest : reconstructed;
      // The adaptation factor of code c is that of |c| (-8 has the factor at index 8).
      Lanes factor = zero + kAdpcmAdaptation[0];
      for (int m = 4; m <= 8; ++m) factor = size == m ? zero + kAdpcmAdaptation[m] : factor;
      const Lanes next = (factor * t.step) >> 8;
      t.step = next < minimumStep ? minimumStep : next;
      t.sample2 = t.sample1;
      t.sample1 = reconstructed;
      const Lanes difference = reconstructed - sample;
      t.total += reinterpret_cast<const UnsignedLanes&>(difference) * reinterpret_cast<const UnsignedLanes&>(difference) >> 7;
    }
  }
}

struct ChannelChoice {
  unsigned predictor = 0;
  int step = kMinimumStep;
};

// Per channel, the standard pair whose trial errs least (the lower index on equal totals),
// each trial starting from frames 2 and 1 and its pair's InitialAdpcmDelta.
void choosePredictors(PcmArea& area, unsigned channels, unsigned n, ChannelChoice* choice) {
  TrialLanes trials[2];
  const int* samples[2] = {area.channel(0), channels > 1 ? area.channel(1) : area.channel(0)};
  for (unsigned c = 0; c < channels; ++c) {
    TrialLanes& t = trials[c];
    t.total = t.total ^ t.total;
    for (unsigned k = 0; k < kLanes; ++k) {
      const AdpcmCoefficients& pair = kAdpcmStandardPairs[k % kAdpcmCoefficientCount];
      t.step[k] = InitialAdpcmDelta(pair.coefficient1, pair.coefficient2, std::span<const int, 5>(samples[c], 5));
      t.sample1[k] = samples[c][1];
      t.sample2[k] = samples[c][0];
    }
  }
  const TrialLanes first[2] = {trials[0], trials[1]};
  runTrials(trials, samples, channels, n);
  for (unsigned c = 0; c < channels; ++c) {
    choice[c] = {0, first[c].step[0]};
    for (unsigned k = 1; k < kAdpcmCoefficientCount; ++k) {
      if (trials[c].total[k] < trials[c].total[choice[c].predictor]) choice[c] = {k, first[c].step[k]};
    }
  }
}

// Encodes the n frames of `area` as one block; the bytes written.
DWORD encodeBlock(PcmArea& area, unsigned channels, unsigned n, BYTE* out) {
  ChannelChoice choice[2];
  ChannelState state[2];
  choosePredictors(area, channels, n, choice);
  for (unsigned c = 0; c < channels; ++c) {
    const int* samples = area.channel(c);
    state[c] = {samples[1], samples[0], choice[c].step};
    out[c] = static_cast<BYTE>(choice[c].predictor);
    writeLe16(out + channels + 2 * c, static_cast<unsigned>(choice[c].step));
    writeLe16(out + 3 * channels + 2 * c, static_cast<unsigned>(samples[1]));
    writeLe16(out + 5 * channels + 2 * c, static_cast<unsigned>(samples[0]));
  }
  BYTE* codes = out + kAdpcmHeaderBytesPerChannel * channels;
  DWORD k = 0;
  for (unsigned f = 2; f < n; ++f) {
    for (unsigned c = 0; c < channels; ++c, ++k) {
      const int code = encodeSample(state[c], kAdpcmStandardPairs[choice[c].predictor], area.channel(c)[f]);
      const auto nibble = static_cast<BYTE>(code & 15);
      // A code without its pair at the end of a mono block is not written.
      if (k & 1) {
        codes[k >> 1] = static_cast<BYTE>(codes[k >> 1] | nibble);
      } else {
        codes[k >> 1] = static_cast<BYTE>(nibble << 4);
      }
    }
  }
  return kAdpcmHeaderBytesPerChannel * channels + k / 2;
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
  PcmArea area(channels, framesPerBlock);
  DWORD remaining = pcmBytes / align;
  DWORD written = 0;
  while (remaining > 0) {
    const unsigned n = std::min<DWORD>(framesPerBlock, remaining);
    area.fill(pcm, frames, n);
    written += encodeBlock(area, channels, n, out + written);
    frames += std::size_t{n} * align;
    remaining -= n;
  }
  return written;
}

}  // namespace wavedeck
