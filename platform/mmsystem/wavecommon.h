// What wave output and input share: endpoint state, format checks, header rules, logging.
#pragma once

#include "platform/core/eventlog.h"
#include "platform/mmsystem/wave.h"

#include <optional>
#include <string>
#include <string_view>

namespace px::mm {

enum class WaveDirection { Out, In };

// The format a program hands over, or nullopt when the pointer is null.
std::optional<hw::WaveFormatBlock> readWaveFormat(const WAVEFORMAT* format);
// Empty when the device takes the format (the settings' refusal, else the card's table).
std::string waveFormatRefusal(const hw::WaveFormatBlock& block);
std::string describeFormat(const hw::WaveFormatBlock& block);

// Device 0 and WAVE_MAPPER name the card's one device.
bool isWaveDeviceId(UINT deviceId);

// MMSYSERR_NOERROR, or the armed failure's code (MMSYSERR_NOMEM when it names none).
MMRESULT injectedFailure(std::string_view point, std::uint64_t size_bytes = 0);

// Checks common to prepare/unprepare/write/add: header present and of full size.
MMRESULT checkHeader(const WAVEHDR* header, UINT size_bytes);
MMRESULT prepareHeader(WAVEHDR* header);
MMRESULT unprepareHeader(WAVEHDR* header);

// The window a CALLBACK_WINDOW open names (0 for CALLBACK_NULL); nullopt for a kind we lack.
std::optional<HWND> callbackWindow(DWORD callback, DWORD flags);
void postToCallback(HWND window, UINT message, HANDLE device, LPARAM lParam);

// Answers a position of `bytes` in the type the caller asked for (or the forced type).
MMRESULT answerPosition(MMTIME* time, UINT size_bytes, std::uint64_t bytes, const hw::AudioFormat& format);

MMRESULT logWave(WaveDirection direction, std::string_view call, HANDLE device, const std::string& detail,
                 MMRESULT result);

}  // namespace px::mm
