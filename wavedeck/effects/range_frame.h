// The frame every range effect shares (inside the effects component): undo data, the block
// loop through the transfer blocks, 8-bit data widened to 16-bit and back, and the undo step.
#pragma once

#include "platform/core/types.h"
#include "wavedeck/effects/effect_settings.h"

#include <cstdint>
#include <functional>

namespace wavedeck::effects_detail {

// Processes `frames` frames of 16-bit samples (one per frame for mono, two for stereo).
using SampleStep = std::function<void(std::int16_t* out, const std::int16_t* in, DWORD frames, bool mono)>;

struct RangeEffect {
  UINT command = 0;
  EffectSettings used{};  // the settings the effect runs with, for its redo
  SampleStep step;        // the effect on 16-bit samples (8-bit data is widened for it)
  bool reverse = false;   // instead of a step: the range's frames in reverse order, as stored
};

// Runs the effect on the current document's selection (or whole buffer) and commits its undo
// step. A failure on the way leaves the document as it was and the undo state untouched;
// answers 1 when the document changed.
BOOL RunRangeEffect(const RangeEffect& effect);

// The current document when an effect can work on it: a wave document with a buffer in a
// format sample code takes (else box 2066) and marks that fit the buffer. Its index, or -1.
int EffectDocument(UINT area);

}  // namespace wavedeck::effects_detail
