// The Media Control Interface (mciSendCommand) with two devices: "sequencer" (Standard MIDI
// Files and RIFF RMID, timed from the file's tempo map, not rendered) and "cdaudio" (the
// machine's CD-ROM drive). MCI_WAIT runs the clock until the command is done; MCI_NOTIFY posts
// MM_MCINOTIFY (wParam MCI_NOTIFY_*, lParam the device id) to the window in dwCallback.
//
// Failure points: mm.mci.<command> and mm.mci.<type>.<command> (open, close, play, seek, stop,
// pause, resume, set, status, getdevcaps, info), and mm.mci.<type>.track<n> for commands on
// track n; the armed code is the result (MCIERR_HARDWARE when it names none). Logged `mci`.
#pragma once

#include "platform/mmsystem/mmsystem.h"

#include <optional>

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

// Commands.
constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_SEEK = 0x0807;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_PAUSE = 0x0809;
constexpr UINT MCI_INFO = 0x080A;
constexpr UINT MCI_GETDEVCAPS = 0x080B;
constexpr UINT MCI_SET = 0x080D;
constexpr UINT MCI_STATUS = 0x0814;
constexpr UINT MCI_RESUME = 0x0855;

// Flags of every command.
constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
constexpr DWORD MCI_TRACK = 0x00000010;

constexpr DWORD MCI_OPEN_SHAREABLE = 0x00000100;
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_OPEN_ALIAS = 0x00000400;
constexpr DWORD MCI_OPEN_TYPE_ID = 0x00001000;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;

constexpr DWORD MCI_SEEK_TO_START = 0x00000100;
constexpr DWORD MCI_SEEK_TO_END = 0x00000200;

constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
constexpr DWORD MCI_STATUS_START = 0x00000200;
constexpr DWORD MCI_STATUS_LENGTH = 0x00000001;
constexpr DWORD MCI_STATUS_POSITION = 0x00000002;
constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 0x00000003;
constexpr DWORD MCI_STATUS_MODE = 0x00000004;
constexpr DWORD MCI_STATUS_MEDIA_PRESENT = 0x00000005;
constexpr DWORD MCI_STATUS_TIME_FORMAT = 0x00000006;
constexpr DWORD MCI_STATUS_READY = 0x00000007;
constexpr DWORD MCI_STATUS_CURRENT_TRACK = 0x00000008;
constexpr DWORD MCI_CDA_STATUS_TYPE_TRACK = 0x00004001;
constexpr DWORD MCI_CDA_TRACK_AUDIO = 1088;
constexpr DWORD MCI_CDA_TRACK_OTHER = 1089;
constexpr DWORD MCI_SEQ_STATUS_TEMPO = 0x00004002;
constexpr DWORD MCI_SEQ_STATUS_PORT = 0x00004003;

constexpr DWORD MCI_SET_DOOR_OPEN = 0x00000100;
constexpr DWORD MCI_SET_DOOR_CLOSED = 0x00000200;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x00000400;
constexpr DWORD MCI_SEQ_SET_TEMPO = 0x00010000;
constexpr DWORD MCI_SEQ_SET_PORT = 0x00020000;

constexpr DWORD MCI_GETDEVCAPS_ITEM = 0x00000100;
constexpr DWORD MCI_GETDEVCAPS_CAN_RECORD = 1;
constexpr DWORD MCI_GETDEVCAPS_HAS_AUDIO = 2;
constexpr DWORD MCI_GETDEVCAPS_HAS_VIDEO = 3;
constexpr DWORD MCI_GETDEVCAPS_DEVICE_TYPE = 4;
constexpr DWORD MCI_GETDEVCAPS_USES_FILES = 5;
constexpr DWORD MCI_GETDEVCAPS_COMPOUND_DEVICE = 6;
constexpr DWORD MCI_GETDEVCAPS_CAN_EJECT = 7;
constexpr DWORD MCI_GETDEVCAPS_CAN_PLAY = 8;
constexpr DWORD MCI_GETDEVCAPS_CAN_SAVE = 9;

constexpr DWORD MCI_DEVTYPE_CD_AUDIO = 516;
constexpr DWORD MCI_DEVTYPE_SEQUENCER = 523;

// Modes (MCI_STATUS_MODE).
constexpr DWORD MCI_MODE_NOT_READY = 524;
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;
constexpr DWORD MCI_MODE_RECORD = 527;
constexpr DWORD MCI_MODE_SEEK = 528;
constexpr DWORD MCI_MODE_PAUSE = 529;
constexpr DWORD MCI_MODE_OPEN = 530;

// Time formats.
constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_FORMAT_MSF = 2;
constexpr DWORD MCI_FORMAT_FRAMES = 3;
constexpr DWORD MCI_FORMAT_TMSF = 10;

// Notifications (wParam of MM_MCINOTIFY).
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

constexpr UINT MIDI_MAPPER = 0xFFFF;

// Errors.
constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
constexpr MCIERROR MCIERR_HARDWARE = MCIERR_BASE + 6;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
constexpr MCIERROR MCIERR_OUT_OF_MEMORY = MCIERR_BASE + 8;
constexpr MCIERROR MCIERR_DEVICE_OPEN = MCIERR_BASE + 9;
constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = MCIERR_BASE + 10;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
constexpr MCIERROR MCIERR_INTERNAL = MCIERR_BASE + 21;
constexpr MCIERROR MCIERR_DRIVER = MCIERR_BASE + 22;
constexpr MCIERROR MCIERR_OUTOFRANGE = MCIERR_BASE + 26;
constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = MCIERR_BASE + 28;
constexpr MCIERROR MCIERR_DEVICE_TYPE_REQUIRED = MCIERR_BASE + 31;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = MCIERR_BASE + 37;
constexpr MCIERROR MCIERR_INVALID_FILE = MCIERR_BASE + 40;
constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = MCIERR_BASE + 41;
constexpr MCIERROR MCIERR_NONAPPLICABLE_FUNCTION = MCIERR_BASE + 46;
constexpr MCIERROR MCIERR_FILENAME_REQUIRED = MCIERR_BASE + 48;
constexpr MCIERROR MCIERR_SEQ_PORT_NONEXISTENT = MCIERR_BASE + 82;
constexpr MCIERROR MCIERR_SEQ_NOMIDIPRESENT = MCIERR_BASE + 87;

// Parameter blocks. dwCallback carries the notification window in its low word.
struct MCI_GENERIC_PARMS {
  DWORD dwCallback = 0;
};

struct MCI_OPEN_PARMS {
  DWORD dwCallback = 0;
  MCIDEVICEID wDeviceID = 0;
  UINT wReserved0 = 0;
  LPCSTR lpstrDeviceType = nullptr;
  LPCSTR lpstrElementName = nullptr;
  LPCSTR lpstrAlias = nullptr;
};

struct MCI_PLAY_PARMS {
  DWORD dwCallback = 0;
  DWORD dwFrom = 0;
  DWORD dwTo = 0;
};

struct MCI_SEEK_PARMS {
  DWORD dwCallback = 0;
  DWORD dwTo = 0;
};

struct MCI_STATUS_PARMS {
  DWORD dwCallback = 0;
  DWORD dwReturn = 0;
  DWORD dwItem = 0;
  DWORD dwTrack = 0;
};

struct MCI_SET_PARMS {
  DWORD dwCallback = 0;
  DWORD dwTimeFormat = 0;
  DWORD dwAudio = 0;
};

struct MCI_SEQ_SET_PARMS {
  DWORD dwCallback = 0;
  DWORD dwTimeFormat = 0;
  DWORD dwAudio = 0;
  DWORD dwTempo = 0;
  DWORD dwPort = 0;
  DWORD dwSlave = 0;
  DWORD dwMaster = 0;
  DWORD dwOffset = 0;
};

struct MCI_GETDEVCAPS_PARMS {
  DWORD dwCallback = 0;
  DWORD dwReturn = 0;
  DWORD dwItem = 0;
};

// TMSF and MSF packing.
constexpr BYTE MCI_TMSF_TRACK(DWORD t) { return static_cast<BYTE>(t & 0xFF); }
constexpr BYTE MCI_TMSF_MINUTE(DWORD t) { return static_cast<BYTE>((t >> 8) & 0xFF); }
constexpr BYTE MCI_TMSF_SECOND(DWORD t) { return static_cast<BYTE>((t >> 16) & 0xFF); }
constexpr BYTE MCI_TMSF_FRAME(DWORD t) { return static_cast<BYTE>((t >> 24) & 0xFF); }
constexpr DWORD MCI_MAKE_TMSF(BYTE t, BYTE m, BYTE s, BYTE f) {
  return static_cast<DWORD>(t) | static_cast<DWORD>(m) << 8 | static_cast<DWORD>(s) << 16 | static_cast<DWORD>(f) << 24;
}
constexpr BYTE MCI_MSF_MINUTE(DWORD t) { return static_cast<BYTE>(t & 0xFF); }
constexpr BYTE MCI_MSF_SECOND(DWORD t) { return static_cast<BYTE>((t >> 8) & 0xFF); }
constexpr BYTE MCI_MSF_FRAME(DWORD t) { return static_cast<BYTE>((t >> 16) & 0xFF); }
constexpr DWORD MCI_MAKE_MSF(BYTE m, BYTE s, BYTE f) {
  return static_cast<DWORD>(m) | static_cast<DWORD>(s) << 8 | static_cast<DWORD>(f) << 16;
}

// `params` is the address of the command's parameter block (0 where a command takes none).
MCIERROR mciSendCommand(MCIDEVICEID deviceId, UINT message, DWORD flags, LPARAM params);
BOOL mciGetErrorString(MCIERROR error, LPSTR text, UINT size);

namespace px::mm {

struct MciSettings {
  bool cdDrivePresent = true;          // false: "cdaudio" cannot be opened
  DWORD sequencerPort = MIDI_MAPPER;   // what MCI_SEQ_STATUS_PORT answers
  // What "cdaudio" answers for the number of tracks instead of the disc's own count (a drive
  // reporting a table no CUE sheet can hold: 0, or more than 99 tracks).
  std::optional<DWORD> cdReportedTrackCount;
};
MciSettings& mciSettings();

}  // namespace px::mm
