// What wave output and input share: endpoint state, format checks, header rules, logging.
#pragma once

#include "platform/core/eventlog.h"
#include "platform/mmsystem/wave.h"

#include <optional>
#include <string>
#include <string_view>

namespace px::mm {

enum class WaveDirection { Out, In };

// What both devices report of themselves.
inline constexpr WORD kWaveManufacturerId = 66;
inline constexpr WORD kWaveDriverVersion = 0x0100;
inline constexpr DWORD kAllStandardFormats = 0x0FFF;

// The format a program hands over, or nullopt when the pointer is null.
std::optional<hw::WaveFormatBlock> readWaveFormat(const WAVEFORMAT* format);
// Empty when the device takes the format (the settings' refusal, else the card's table).
std::string waveFormatRefusal(const hw::WaveFormatBlock& block);
std::string describeFormat(const hw::WaveFormatBlock& block);

// Device 0 and WAVE_MAPPER name the card's one device.
bool isWaveDeviceId(UINT deviceId);

// MMSYSERR_NOERROR, or the armed failure's code (MMSYSERR_NOMEM when it names none).
MMRESULT injectedFailure(std::string_view point, std::uint64_t size_bytes = 0);

// What an open asks, checked in Windows' order: device, format, the query form, handle,
// callback kind, a device already open, the failure point.
struct OpenCheck {
  MMRESULT result = MMSYSERR_NOERROR;
  bool query = false;             // WAVE_FORMAT_QUERY: nothing more to do
  std::string_view call;          // "query" or "open", for the log
  std::string detail;             // the format, for the log
  hw::AudioFormat format;
  HWND window = 0;
};
OpenCheck checkOpen(WaveDirection direction, bool handleGiven, UINT deviceId, const WAVEFORMAT* format,
                    DWORD callback, DWORD flags);

// Prepare and unprepare of a live device's header (the failure point applies to prepare).
MMRESULT prepareChecked(WaveDirection direction, WAVEHDR* header, UINT size_bytes);
MMRESULT unprepareChecked(WAVEHDR* header, UINT size_bytes);

// Checks common to prepare/unprepare/write/add: header present and of full size.
MMRESULT checkHeader(const WAVEHDR* header, UINT size_bytes);
MMRESULT prepareHeader(WAVEHDR* header);
MMRESULT unprepareHeader(WAVEHDR* header);

// The window a CALLBACK_WINDOW open names (0 for CALLBACK_NULL); nullopt for a kind we lack.
std::optional<HWND> callbackWindow(DWORD callback, DWORD flags);
void postToCallback(HWND window, UINT message, HANDLE device, LPARAM lParam);

// Answers a position of `bytes` in the type the caller asked for (or the forced type).
MMRESULT answerPosition(MMTIME* time, UINT size_bytes, std::uint64_t bytes, const hw::AudioFormat& format);

// Keeps a closing device's capture (closedWaveOutCaptures / closedWaveInCaptures).
void keepCapture(WaveDirection direction, hw::WaveCapture capture);

MMRESULT logWave(WaveDirection direction, std::string_view call, HANDLE device, const std::string& detail,
                 MMRESULT result);

}  // namespace px::mm
