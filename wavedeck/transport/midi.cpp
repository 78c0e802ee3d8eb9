// MIDI documents through the MCI sequencer: their length and tempo when they are opened,
// playing with a notification at the end, winding forward at three times the tempo and back
// in one-second steps.
#include "wavedeck/transport/midi.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/transport/transport_ids.h"
#include "wavedeck/transport/transport_support.h"

#include "platform/common/common.h"
#include "platform/user/winuser.h"

#include <algorithm>

namespace wavedeck {

using namespace transport_detail;

namespace {

constexpr char kSequencerType[] = "sequencer";

// The details of a refused rewind step: its position or length read, its snippet, its play on.
constexpr UINT kRewindDetailPosition = 5;
constexpr UINT kRewindDetailSnippet = 6;
constexpr UINT kRewindDetailPlayOn = 7;

LPARAM Params(void* block) { return reinterpret_cast<LPARAM>(block); }

void ShowMidiError(HWND owner, UINT detail, MCIERROR error) {
  ShowMciError(program().instance, owner, IDS_APP_NAME, AREA_PLAYBACK, kPlaceMidi, detail, error);
}

void CloseSequencer(MCIDEVICEID device) {
  if (!device) return;
  MCI_GENERIC_PARMS close;
  mciSendCommand(device, MCI_CLOSE, 0, Params(&close));
}

// One status item of the sequencer; 0 when it cannot be read.
DWORD SequencerStatus(MCIDEVICEID device, DWORD item, MCIERROR* error = nullptr) {
  MCI_STATUS_PARMS status;
  status.dwItem = item;
  const MCIERROR result = mciSendCommand(device, MCI_STATUS, MCI_STATUS_ITEM, Params(&status));
  if (error) *error = result;
  return result == 0 ? status.dwReturn : 0;
}

void SetMilliseconds(MCIDEVICEID device) {
  MCI_SET_PARMS set;
  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  mciSendCommand(device, MCI_SET, MCI_SET_TIME_FORMAT, Params(&set));
}

void SetTempo(MCIDEVICEID device, DWORD tempo) {
  MCI_SEQ_SET_PARMS set;
  set.dwTempo = tempo;
  mciSendCommand(device, MCI_SET, MCI_SEQ_SET_TEMPO, Params(&set));
}

// Opens the file on the sequencer and checks that it plays through the MIDI mapper. 0 (and
// nothing left open) on failure.
MCIDEVICEID OpenSequencer(HWND owner, LPCSTR path) {
  MCI_OPEN_PARMS open;
  open.lpstrDeviceType = kSequencerType;
  open.lpstrElementName = path;
  const MCIERROR opened = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, Params(&open));
  if (opened != 0) {
    ShowMidiError(owner, 1, opened);
    return 0;
  }
  MCIERROR error = 0;
  const DWORD port = SequencerStatus(open.wDeviceID, MCI_SEQ_STATUS_PORT, &error);
  if (error != 0) {
    CloseSequencer(open.wDeviceID);
    ShowMidiError(owner, 2, error);
    return 0;
  }
  if (static_cast<WORD>(port) != MIDI_MAPPER) {
    CloseSequencer(open.wDeviceID);
    ShowMessageById(program().instance, owner, IDS_APP_NAME, AREA_PLAYBACK, kPlaceMidi, 4, kTextMidiNotMapper, 0, 0,
                    BOX_ERROR);
    return 0;
  }
  return open.wDeviceID;
}

MCIERROR PlayWithNotify(MCIDEVICEID device, HWND window) {
  MCI_PLAY_PARMS play;
  play.dwCallback = window;
  return mciSendCommand(device, MCI_PLAY, MCI_NOTIFY, Params(&play));
}

}  // namespace

BOOL OpenMidiDocument(HWND window, LPCSTR path, MidiState& state) {
  const MCIDEVICEID device = OpenSequencer(window, path);
  if (!device) return 0;
  // A sequencer that plays meanwhile keeps its id in the state.
  const MCIDEVICEID playingDevice = state.playing ? state.deviceId : 0;
  state.deviceId = device;
  SetMilliseconds(device);
  state.length = std::min(SequencerStatus(device, MCI_STATUS_LENGTH), kLongestMidiLength_ms);
  state.drawnPosition = 0;
  state.tempo = SequencerStatus(device, MCI_SEQ_STATUS_TEMPO);
  CloseSequencer(device);
  state.deviceId = playingDevice;
  return 1;
}

BOOL PlayMidiFile(HWND window, LPCSTR path) {
  MidiState& state = midi();
  const MCIDEVICEID device = OpenSequencer(window, path);
  if (!device) return 0;
  state.deviceId = device;
  if (const MCIERROR error = PlayWithNotify(device, window)) {
    ShowMidiError(MainOr(window), 3, error);
    CloseSequencer(device);
    state.deviceId = 0;
    return 0;
  }
  if (window == program().mainWindow) {
    state.playing = TRUE;
    StartDisplayTimer(window);
  }
  SetMilliseconds(device);
  if (state.fastForward) MidiFastForwardOn();
  return 1;
}

void MidiFastForwardOn() {
  MidiState& state = midi();
  const DWORD tempo = SequencerStatus(state.deviceId, MCI_SEQ_STATUS_TEMPO);
  if (state.deviceId) SetTempo(state.deviceId, tempo * kMidiForwardFactor);
  state.fastForward = 1;
}

void MidiFastForwardOff() {
  MidiState& state = midi();
  const DWORD tempo = SequencerStatus(state.deviceId, MCI_SEQ_STATUS_TEMPO);
  if (state.deviceId) SetTempo(state.deviceId, tempo / kMidiForwardFactor);
  state.fastForward = 0;
}

namespace {

// A rewind step the sequencer refused: the back button's repeat ends (a held button would
// otherwise ask again at every display tick, under the box), then the sequencer's error.
void RefuseRewindStep(UINT detail, MCIERROR error) {
  midi().rewindHeld = 0;
  ShowMidiError(program().mainWindow, detail, error);
}

}  // namespace

void MidiRewindStep(BOOL restart) {
  MidiState& state = midi();
  if (restart) {
    state.rewindCounter = 0;
    state.rewindHeld = 1;
  } else {
    state.rewindCounter = (state.rewindCounter + 1) % kMidiRewindDivider;
    if (state.rewindCounter != 0) return;
  }
  if (!state.deviceId) return;
  MCIERROR error = 0;
  const DWORD position = SequencerStatus(state.deviceId, MCI_STATUS_POSITION, &error);
  const DWORD length = error == 0 ? SequencerStatus(state.deviceId, MCI_STATUS_LENGTH, &error) : 0;
  if (error != 0) {
    RefuseRewindStep(kRewindDetailPosition, error);
    return;
  }
  const DWORD from = position > kMidiRewindStepMs ? position - kMidiRewindStepMs : 0;
  // A song shorter than the snippet plays it to its end.
  const DWORD to = std::min(from + kMidiRewindSnippetMs, length);

  // A refused snippet leaves the sequencer playing as it was.
  MCI_PLAY_PARMS snippet;
  snippet.dwFrom = from;
  snippet.dwTo = to;
  if (const MCIERROR refused = mciSendCommand(state.deviceId, MCI_PLAY, MCI_FROM | MCI_TO | MCI_WAIT, Params(&snippet))) {
    RefuseRewindStep(kRewindDetailSnippet, refused);
    return;
  }

  // The snippet has ended: a refused play on leaves the song stopped, so its play ends here.
  MCI_PLAY_PARMS playOn;
  playOn.dwCallback = program().mainWindow;
  playOn.dwFrom = to;
  if (const MCIERROR refused = mciSendCommand(state.deviceId, MCI_PLAY, MCI_FROM | MCI_NOTIFY, Params(&playOn))) {
    EndMidiPlayNow();
    RefuseRewindStep(kRewindDetailPlayOn, refused);
    if (program().exitPending && program().mainWindow) PostMessage(program().mainWindow, WM_COMMAND, CMD_EXIT, 0);
  }
}

BOOL StopMidi() {
  MidiState& state = midi();
  if (!state.deviceId) return 1;  // nothing left to stop
  MCI_GENERIC_PARMS stop;
  stop.dwCallback = program().mainWindow;
  return mciSendCommand(state.deviceId, MCI_STOP, MCI_NOTIFY, Params(&stop)) == 0;
}

BOOL PauseMidi() {
  MidiState& state = midi();
  if (!state.deviceId) return 0;
  MCI_GENERIC_PARMS pause;
  return mciSendCommand(state.deviceId, MCI_PAUSE, 0, Params(&pause)) == 0;
}

BOOL ResumeMidi() {
  MidiState& state = midi();
  return state.deviceId && PlayWithNotify(state.deviceId, program().mainWindow) == 0;
}

void OnMidiNotify(HWND window, WPARAM flags, MCIDEVICEID device) {
  MidiState& state = midi();
  if (flags != MCI_NOTIFY_SUCCESSFUL || !state.playing) return;
  ProgramState& prog = program();
  state.playing = FALSE;
  StopDisplayTimer(window);
  CloseSequencer(device);
  if (device == state.deviceId) state.deviceId = 0;
  state.drawnPosition = 0;
  prog.playing = FALSE;
  prog.paused = FALSE;
  ResetPanelTime();

  if (prog.settings.playList && !prog.keepPosition) PlayNextInList(window);
  else DrawPanelButton(window, BTN_PLAY, BUTTON_RELEASED);

  RedrawPanelField(window, FIELD_STATE_LAMP);
  RedrawPanelField(window, FIELD_MIDI_PROGRESS);
  RedrawPanelTime(window);
  UpdateWindow(window);

  prog.keepPosition = FALSE;
  if (prog.exitPending) PostMessage(window, WM_COMMAND, CMD_EXIT, 0);
}

void CloseMidiDevice() {
  MidiState& state = midi();
  CloseSequencer(state.deviceId);
  state.deviceId = 0;
  state.playing = FALSE;
}

void FinishMidiStopNow() {
  MSG msg;
  while (midi().playing && PeekMessage(&msg, 0, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) DispatchMessage(&msg);
  if (midi().playing) EndMidiPlayNow();
}

void EndMidiPlayNow() {
  const HWND window = program().mainWindow;
  CloseMidiDevice();
  program().playing = FALSE;
  program().paused = FALSE;
  program().keepPosition = FALSE;
  if (window) {
    StopDisplayTimer(window);
    DrawPanelButton(window, BTN_PLAY, BUTTON_RELEASED);
    RedrawPanelField(window, FIELD_STATE_LAMP);
  }
}

}  // namespace wavedeck
