// The Effect menu (3010-3130): the dispatcher that runs an effect's dialog and then its
// processing, the range-effect frame they share, the 8/16-bit sample converters, and the four
// sample-by-sample effects Reverse, Amplify, Inverse and DC Offset.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/wave.h"
#include "wavedeck/effects/effect_settings.h"

#include <cstdint>

namespace wavedeck {

// Error areas of the effects' boxes.
inline constexpr UINT AREA_EFFECTS = 6010;

inline constexpr UINT IDS_NUMBER_INVALID = 2038;
inline constexpr UINT IDS_RATIO_OUT_OF_RANGE = 2050;

// Runs the effect's dialog (if it has one), then its processing on the current document's
// selection, or on the whole buffer without one. 1 when the document changed.
int DispatchEffect(HWND window, UINT command);

// Whether sample-level code takes the format: PCM with 8 or 16 bits, 1 or 2 channels and the
// block align that follows from them. Shows box 2066 (in `area`) when it does not.
bool EffectTakesFormat(const PCMWAVEFORMAT& format, UINT area);

// --- The four effects (each commits its own undo step; 1 when the document changed) ---
BOOL ReverseSelection();
BOOL AmplifySelection(std::int16_t ratio);
BOOL InverseSelection();
BOOL DcOffsetSelection(std::int16_t offset);
BOOL FadeSelection(std::int16_t start, std::int16_t end);
// Pan works on stereo documents only (0 for mono).
BOOL PanSelection(const EffectSettings& pan);
// Silences every quiet run of more than a tenth of a second (samples within +-gate of silence),
// channel by channel.
BOOL RemoveNoiseSelection(std::int16_t gate);

// --- Sample steps on 16-bit samples: one per frame for mono, two for stereo ---
// x * ratio / 100 truncated toward zero; with limit not 0, x >= limit gives 32767 and
// x <= -limit gives -32768.
void AmplifySamples(std::int16_t* out, const std::int16_t* in, DWORD frames, bool mono, std::int16_t ratio,
                    std::int32_t limit);
// The limit AmplifySamples saturates at: 3276700 / ratio above 100 %, else 0 (none).
std::int32_t AmplifyLimit(std::int16_t ratio);
// -x, with -32768 giving 32767.
void InvertSamples(std::int16_t* out, const std::int16_t* in, DWORD frames, bool mono);
// x + offset, saturating at 32767 (offset >= 0) or -32768 (offset < 0).
void OffsetSamples(std::int16_t* out, const std::int16_t* in, DWORD frames, bool mono, std::int16_t offset);
// `frames` frames of `blockAlign` bytes from src into dest in reverse order.
void ReverseFrames(BYTE* dest, const BYTE* src, DWORD frames, WORD blockAlign);

// --- Steps on the samples as stored (8-bit bytes or 16-bit samples) ---
// Frame j of the block is frame i = total - remaining + j of the range; its gain moves from
// `start` toward `end` percent: g = start + i x (end - start) / total, truncated toward zero.
// 16-bit x becomes x x g / 100, 8-bit v becomes (v - 128) x g / 100 + 128 (both truncated).
void FadeSamples(BYTE* out, const BYTE* in, DWORD frames, DWORD remaining, DWORD total, bool mono, bool sixteenBit,
                 std::int16_t start, std::int16_t end);
// As FadeSamples on stereo frames (frame j is frame first + j of the range), the left sample
// with the gain from panLeftStart to panLeftEnd, the right one from panRightStart to panRightEnd.
void PanSamples(BYTE* out, const BYTE* in, DWORD frames, DWORD first, DWORD total, bool sixteenBit,
                const EffectSettings& pan);

// --- 8-bit and 16-bit samples ---
// (v - 128) x 256: low byte 0, high byte v + 128.
void Pcm8To16(std::int16_t* dest, const BYTE* src, DWORD count);
// The high byte (arithmetic shift) + 128.
void Pcm16To8(BYTE* dest, const std::int16_t* src, DWORD count);

// --- Dialogs ---
BOOL AMPLIFIERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DCOFFSETDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL FADEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PANDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL REMOVENOISEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wavedeck
