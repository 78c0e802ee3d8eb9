// Echo (3100) and its four one-click presets (3101-3104): the preset table, the remembered
// parameters and the sample mixing.
#pragma once

#include "platform/core/types.h"

#include <array>
#include <cstdint>

namespace wavedeck {

struct EchoParams {
  WORD delay = 0;  // milliseconds
  WORD decay = 0;  // percent
  WORD bound = 0;  // percent
  bool operator==(const EchoParams&) const = default;
};

inline constexpr int kEchoPresets = 5;
inline constexpr int kUserDefinedEcho = 4;

// What the recorder remembers of Echo for its run: the presets (the last one, User Defined,
// edited by the dialog), the dialog's preset and the parameters command 3100 runs with.
struct EchoMemory {
  std::array<EchoParams, kEchoPresets> presets{{
      {340, 39, 6},   // Long Echo
      {280, 75, 3},   // Long Repeat
      {20, 77, 30},   // Resonance
      {100, 44, 6},   // Stadium
      {0, 0, 0},      // User Defined
  }};
  int presetIndex = 0;
  EchoParams dialogParams{};
};

EchoMemory& RememberedEcho();

// How many echoes: the first level is the decay, each next one level x decay / 100, up to and
// including the first level at or below the bound.
WORD EchoCount(WORD decay, WORD bound);

// Adds src x level / divisor onto dst in place, saturating: 16-bit mono and left samples as
// dst + src x level / divisor, right samples as (dst x divisor + src x level) / divisor, 8-bit
// samples as (src - 128) x level / divisor + dst around 128.
void MixEchoSamples(BYTE* dst, std::int32_t divisor, const BYTE* src, WORD level, DWORD frames, bool sixteenBit,
                    bool mono);

// Echoes the current document's range into a new buffer (longer when the echoes reach past the
// end) and commits `command` with the old buffer as undo data.
BOOL EchoSelection(const EchoParams& params, UINT command);

BOOL ECHODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wavedeck
