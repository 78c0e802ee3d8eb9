// Split (2110), Merge (2100), Mix (2090) and Cross Fade (2120): new documents out of open ones.
#pragma once

#include "platform/core/types.h"

#include <array>
#include <cstdint>

namespace wavedeck {

inline constexpr int kMaxCandidates = 32;

// The documents Merge, Mix and Cross Fade can take as their partner: every other open wave
// document with the current one's channels, rate and sample size; and for MERGE the string ids
// of its title and label.
struct CandidateList {
  std::array<int, kMaxCandidates> documents{};
  int count = 0;
  UINT titleId = 0;
  UINT labelId = 0;
};

CandidateList& Candidates();
// Fills the list for the current document; the number of candidates.
int FillCandidateList();

// Each answers 1 when a new document was made (it becomes current and is marked modified).
BOOL SplitStereo();
BOOL MergeMono(HWND window);
BOOL MixDocuments(HWND window);
BOOL CrossFade(HWND window);

// Overlap frame j of `length`: ((length - j) x a + j x b) / length in double precision,
// truncated; 8-bit samples around 128.
std::int32_t CrossFadeSample(std::int32_t a, std::int32_t b, DWORD j, DWORD length, bool sixteenBit);

BOOL MERGEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CROSSFADESAMPLEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CROSSFADETIMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CROSSFADESMPTEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wavedeck
