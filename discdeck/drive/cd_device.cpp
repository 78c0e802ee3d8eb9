/*
 * Wraps the MCI commands that the player sends to its CD-audio device. Each command goes through
 * send to the device id held in the player state and returns the MCI error. StatusItem is the one
 * reader, and the helpers built on it rely on it writing `value` only on success.
 */
#include "discdeck/drive/cd_device.h"

#include "discdeck/player_state.h"

#include "faderlib/faderlib.h"
#include "platform/mmsystem/mci.h"
#include "platform/user/winuser.h"

namespace discdeck {

namespace {

MciResult send(UINT message, DWORD flags, void* params) {
  return mciSendCommand(player().DeviceId, message, flags, reinterpret_cast<LPARAM>(params));
}

}  // namespace

MciResult PlayWait(DWORD from, DWORD to) {
  MCI_PLAY_PARMS play;
  play.dwFrom = from;
  play.dwTo = to;
  return send(MCI_PLAY, MCI_WAIT | MCI_FROM | MCI_TO, &play);
}

MciResult PlayNotify(DWORD from, DWORD to) {
  MCI_PLAY_PARMS play;
  play.dwCallback = player().MainWindow;
  play.dwFrom = from;
  play.dwTo = to;
  // MCI_FROM is set only for a nonzero `from`, so 0 plays on from the current position; the notice
  // goes to the main window.
  return send(MCI_PLAY, MCI_NOTIFY | MCI_TO | (from != 0 ? MCI_FROM : 0), &play);
}

MciResult StopWait() {
  MCI_GENERIC_PARMS generic;
  return send(MCI_STOP, MCI_WAIT, &generic);
}

MciResult PauseWait() {
  MCI_GENERIC_PARMS generic;
  return send(MCI_PAUSE, MCI_WAIT, &generic);
}

MciResult OpenDoorWait() {
  MCI_SET_PARMS set;
  return send(MCI_SET, MCI_WAIT | MCI_SET_DOOR_OPEN, &set);
}

MciResult SetTmsfFormat() {
  MCI_SET_PARMS set;
  set.dwTimeFormat = MCI_FORMAT_TMSF;
  return send(MCI_SET, MCI_WAIT | MCI_SET_TIME_FORMAT, &set);
}

MciResult StatusItem(DWORD item, DWORD track, DWORD& value) {
  MCI_STATUS_PARMS status;
  status.dwItem = item;
  status.dwTrack = track;
  const MciResult error = send(MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM | (track != 0 ? MCI_TRACK : 0), &status);
  if (error == 0) value = status.dwReturn;
  return error;
}

MciResult CurrentPosition(DWORD& position) { return StatusItem(MCI_STATUS_POSITION, 0, position); }

bool IsAudioTrack(int track) {
  // Preset to audio, which a failed request leaves in place.
  DWORD type = MCI_CDA_TRACK_AUDIO;
  StatusItem(MCI_CDA_STATUS_TYPE_TRACK, static_cast<DWORD>(track), type);
  return type == MCI_CDA_TRACK_AUDIO;
}

MutedCdLine::MutedCdLine() {
  // Remembers the CD line's volume before muting so that the destructor can restore it.
  MIXGETVOLUME(MIXCH_CD, &remembered_);
  MIXSETVOLUME(MIXCH_CD, 0);
}

MutedCdLine::~MutedCdLine() { MIXSETVOLUME(MIXCH_CD, remembered_); }

void WaitMilliseconds(DWORD ms) {
  const DWORD start = GetTickCount();
  // Unsigned subtraction keeps the wait right across a tick-count wrap; the thread spins until
  // then.
  while (GetTickCount() - start < ms) {
  }
}

}  // namespace discdeck
