// The effect settings the recorder remembers between uses for the program's run (never
// written to the settings file). An undoable effect hands the settings it ran with to the undo
// state, and a redo runs with those, whatever the dialogs remember meanwhile.
#pragma once

#include <cstdint>

namespace wavedeck {

struct EffectSettings {
  std::int16_t amplifyRatio = 100;  // percent, 1..2000
  std::int16_t dcOffset = 0;        // sample value for the document's bit depth
  std::int16_t noiseGate = 0;
  std::int16_t pitch = 0;
  std::int16_t speed = 0;
  std::int16_t fadeStart = 0;
  std::int16_t fadeEnd = 100;
  std::int16_t panLeftStart = 0;
  std::int16_t panLeftEnd = 100;
  std::int16_t panRightStart = 100;
  std::int16_t panRightEnd = 0;
  std::int32_t silenceLength = 0;  // frames Insert Silence inserts
  std::int32_t crossLength = 0;    // frames Cross Fade overlaps
};

// The remembered settings of the running copy of the recorder.
EffectSettings& RememberedEffects();

}  // namespace wavedeck
