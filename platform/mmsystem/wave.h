// Wave output and input (waveOut*, waveIn*) on the card's codec engines. Blocks play and
// record on the machine clock at the format's byte rate; a finished block gets WHDR_DONE at
// its virtual time and MM_WOM_DONE / MM_WIM_DATA (wParam the device, lParam the header) is
// posted to the callback window, in order.
//
// Failure points: mm.waveout.open / prepare / write, mm.wavein.open / prepare / add / start;
// the armed rule's code is the result (MMSYSERR_NOMEM when it has none). Logged `wave`.
#pragma once

#include "platform/hw/audioformat.h"
#include "platform/hw/endpoint.h"
#include "platform/hw/wavengine.h"
#include "platform/mmsystem/mmsystem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr UINT WAVE_MAPPER = 0xFFFF;

struct WAVEFORMAT {
  WORD wFormatTag = WAVE_FORMAT_PCM;
  WORD nChannels = 1;
  DWORD nSamplesPerSec = 22050;
  DWORD nAvgBytesPerSec = 22050;
  WORD nBlockAlign = 1;
};

struct PCMWAVEFORMAT {
  WAVEFORMAT wf;
  WORD wBitsPerSample = 8;
};

constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_BEGINLOOP = 0x00000004;
constexpr DWORD WHDR_ENDLOOP = 0x00000008;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

struct WAVEHDR {
  LPSTR lpData = nullptr;
  DWORD dwBufferLength = 0;
  DWORD dwBytesRecorded = 0;
  DWORD dwUser = 0;
  DWORD dwFlags = 0;
  DWORD dwLoops = 0;
  WAVEHDR* lpNext = nullptr;
  DWORD reserved = 0;
};

// dwFormats bits: rate (1 = 11.025, 2 = 22.05, 4 = 44.1 kHz), mono/stereo, 8/16 bits.
constexpr DWORD WAVE_FORMAT_1M08 = 0x0001;
constexpr DWORD WAVE_FORMAT_1S08 = 0x0002;
constexpr DWORD WAVE_FORMAT_1M16 = 0x0004;
constexpr DWORD WAVE_FORMAT_1S16 = 0x0008;
constexpr DWORD WAVE_FORMAT_2M08 = 0x0010;
constexpr DWORD WAVE_FORMAT_2S08 = 0x0020;
constexpr DWORD WAVE_FORMAT_2M16 = 0x0040;
constexpr DWORD WAVE_FORMAT_2S16 = 0x0080;
constexpr DWORD WAVE_FORMAT_4M08 = 0x0100;
constexpr DWORD WAVE_FORMAT_4S08 = 0x0200;
constexpr DWORD WAVE_FORMAT_4M16 = 0x0400;
constexpr DWORD WAVE_FORMAT_4S16 = 0x0800;

constexpr DWORD WAVECAPS_PITCH = 0x0001;
constexpr DWORD WAVECAPS_PLAYBACKRATE = 0x0002;
constexpr DWORD WAVECAPS_VOLUME = 0x0004;
constexpr DWORD WAVECAPS_LRVOLUME = 0x0008;
constexpr DWORD WAVECAPS_SYNC = 0x0010;

constexpr UINT MAXPNAMELEN = 32;

struct WAVEOUTCAPS {
  WORD wMid = 0;
  WORD wPid = 0;
  WORD vDriverVersion = 0;
  char szPname[MAXPNAMELEN] = {};
  DWORD dwFormats = 0;
  WORD wChannels = 0;
  DWORD dwSupport = 0;
};

struct WAVEINCAPS {
  WORD wMid = 0;
  WORD wPid = 0;
  WORD vDriverVersion = 0;
  char szPname[MAXPNAMELEN] = {};
  DWORD dwFormats = 0;
  WORD wChannels = 0;
};

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT deviceId, WAVEOUTCAPS* caps, UINT size_bytes);
MMRESULT waveOutGetErrorText(MMRESULT error, LPSTR text, UINT size);
MMRESULT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMAT* format, DWORD callback, DWORD instance,
                     DWORD flags);
MMRESULT waveOutClose(HWAVEOUT handle);
MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size_bytes);
MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size_bytes);
MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size_bytes);
MMRESULT waveOutPause(HWAVEOUT handle);
MMRESULT waveOutRestart(HWAVEOUT handle);
MMRESULT waveOutReset(HWAVEOUT handle);
MMRESULT waveOutBreakLoop(HWAVEOUT handle);
MMRESULT waveOutGetPosition(HWAVEOUT handle, MMTIME* time, UINT size_bytes);
MMRESULT waveOutGetID(HWAVEOUT handle, UINT* deviceId);

UINT waveInGetNumDevs();
MMRESULT waveInGetDevCaps(UINT deviceId, WAVEINCAPS* caps, UINT size_bytes);
MMRESULT waveInGetErrorText(MMRESULT error, LPSTR text, UINT size);
MMRESULT waveInOpen(HWAVEIN* handle, UINT deviceId, const WAVEFORMAT* format, DWORD callback, DWORD instance,
                    DWORD flags);
MMRESULT waveInClose(HWAVEIN handle);
MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size_bytes);
MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size_bytes);
MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size_bytes);
MMRESULT waveInStart(HWAVEIN handle);
MMRESULT waveInStop(HWAVEIN handle);
MMRESULT waveInReset(HWAVEIN handle);
MMRESULT waveInGetPosition(HWAVEIN handle, MMTIME* time, UINT size_bytes);
MMRESULT waveInGetID(HWAVEIN handle, UINT* deviceId);

namespace px::mm {

// The machine's wave endpoints and device settings. The sink and source are used by devices
// opened after they are set; the front end replaces them with host audio.
struct WaveSettings {
  // Why the device refuses a format (empty: accepted). Default: the card's format table.
  std::function<std::string(const hw::WaveFormatBlock&)> refusal;
  // Answer positions in this MMTIME type whatever the caller asks (as some drivers did).
  std::optional<UINT> forcedPositionType;
};
WaveSettings& waveSettings();

void setWaveOutSink(std::unique_ptr<hw::AudioSink> sink);  // null: nothing audible
hw::AudioSink* waveOutSink();
void setWaveOutToFile(const std::string& hostPath);
void setWaveInSource(std::unique_ptr<hw::AudioSource> source);  // null: silence
hw::AudioSource& waveInSource();
void setWaveInFromFile(const std::string& hostPath);

// What the open devices have played / recorded (every byte, for tests); null when none open.
const hw::WaveCapture* waveOutCapture(HWAVEOUT handle);
const hw::WaveCapture* waveInCapture(HWAVEIN handle);
// What devices played / recorded before they were closed, oldest first.
const std::vector<hw::WaveCapture>& closedWaveOutCaptures();
const std::vector<hw::WaveCapture>& closedWaveInCaptures();

// The text of a wave or general result (shared by waveOutGetErrorText and waveInGetErrorText).
const char* waveErrorText(MMRESULT error);
// Copies `text` into `out` of `size` characters, cut to fit, NUL-terminated.
void copyText(const char* text, LPSTR out, UINT size);

}  // namespace px::mm
