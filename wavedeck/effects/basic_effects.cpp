// Reverse, Amplify, Inverse and DC Offset on the range-effect frame.
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/range_frame.h"

#include "platform/common/common.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"

namespace wavedeck {

using namespace effects_detail;

namespace {

// The settings are copied into the effect, so changes to them here do not reach the remembered
// ones.
RangeEffect effectWith(UINT command, EffectSettings used) {
  RangeEffect effect;
  effect.command = command;
  effect.used = used;
  return effect;
}

}  // namespace

// A refused format shows an error box in `area` as well as answering false, so every caller of
// this shows the box.
bool EffectTakesFormat(const PCMWAVEFORMAT& format, UINT area) {
  if (IsSampleFormat(format)) return true;
  ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, area, 0, 0, IDS_FORMAT_NOT_SUPPORTED, 0, 0,
                  BOX_ERROR);
  return false;
}

BOOL ReverseSelection() {
  // Reverse sets a flag and no per-sample step.
  RangeEffect effect = effectWith(CMD_REVERSE, RememberedEffects());
  effect.reverse = true;
  return RunRangeEffect(effect);
}

BOOL AmplifySelection(std::int16_t ratio) {
  EffectSettings used = RememberedEffects();
  // The ratio goes into the copy only; the remembered settings are not changed by running the
  // effect.
  used.amplifyRatio = ratio;
  RangeEffect effect = effectWith(CMD_AMPLIFY, used);
  // The limit is worked out once from the ratio and captured by the step.
  const std::int32_t limit = AmplifyLimit(ratio);
  effect.step = [ratio, limit](std::int16_t* out, const std::int16_t* in, DWORD frames, bool mono) {
    AmplifySamples(out, in, frames, mono, ratio, limit);
  };
  return RunRangeEffect(effect);
}

BOOL InverseSelection() {
  RangeEffect effect = effectWith(CMD_INVERSE, RememberedEffects());
  effect.step = InvertSamples;
  return RunRangeEffect(effect);
}

BOOL DcOffsetSelection(std::int16_t offset) {
  EffectSettings used = RememberedEffects();
  used.dcOffset = offset;
  RangeEffect effect = effectWith(CMD_DC_OFFSET, used);
  // For 8-bit data the offset applies to the widened samples.
  const Document* doc = currentDocument();
  const bool eightBit = doc && WaveBufferFormat(doc->buffer).wBitsPerSample == 8;
  // Eight-bit data is widened before the step, so the offset is scaled to match: an offset of 10
  // becomes 2560.
  const auto applied = static_cast<std::int16_t>(eightBit ? offset * 256 : offset);
  effect.step = [applied](std::int16_t* out, const std::int16_t* in, DWORD frames, bool mono) {
    OffsetSamples(out, in, frames, mono, applied);
  };
  return RunRangeEffect(effect);
}

}  // namespace wavedeck
