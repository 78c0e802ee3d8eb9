// Multimedia time: timeGetTime reads the machine's one clock; periodic and one-shot events
// (timeSetEvent) run on it as clock events.
#pragma once

#include "platform/mmsystem/mmsystem.h"

#include <functional>

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr MMRESULT TIMERR_STRUCT = 129;

constexpr UINT TIME_ONESHOT = 0;
constexpr UINT TIME_PERIODIC = 1;

struct TIMECAPS {
  UINT wPeriodMin = 0;
  UINT wPeriodMax = 0;
};

// The callback gets the timer id, 0, the user value and two zeros, as Windows passes them.
using LPTIMECALLBACK = std::function<void(UINT id, UINT msg, DWORD user, DWORD dw1, DWORD dw2)>;

DWORD timeGetTime();
MMRESULT timeGetSystemTime(MMTIME* time, UINT size_bytes);
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size_bytes);
MMRESULT timeBeginPeriod(UINT period_ms);
MMRESULT timeEndPeriod(UINT period_ms);
UINT timeSetEvent(UINT delay_ms, UINT resolution_ms, LPTIMECALLBACK callback, DWORD user, UINT flags);
MMRESULT timeKillEvent(UINT id);
