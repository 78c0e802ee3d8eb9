// Play, Stop, Pause, Record and Stop recording of the main window, on wave and MIDI documents.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/transport/transport_commands.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transport_ids.h"
#include "wavedeck/transport/transport_support.h"

#include "platform/user/winuser.h"

namespace wavedeck {

using namespace transport_detail;

void OnPlayCommand(HWND window) {
  ProgramState& prog = program();
  if (prog.paused) {
    PostMessage(window, WM_COMMAND, CMD_PAUSE, 0);
    return;
  }
  if (prog.playing || prog.recording || EditViewIsSliding() || (EditViewIsOpen() && !EditViewHasPicture())) return;
  Document* doc = currentDocument();
  if (doc && doc->kind == DOC_WAVE) {
    if (WaveBufferFrames(doc->buffer) == 0) {
      if (prog.settings.playList && SelectNextPlayable()) PostMessage(window, WM_COMMAND, CMD_PLAY, 0);
    } else {
      prog.playing = StartPlayback(window, doc->buffer, -1);
    }
  } else if (doc && doc->kind == DOC_MIDI) {
    prog.playing = PlayMidiFile(window, doc->path);
    if (prog.playing) RedrawPanelField(window, FIELD_STATE_LAMP);
  }
  if (!prog.playing) DrawPanelButton(window, BTN_PLAY, BUTTON_RELEASED);
}

void OnStopCommand(HWND window) {
  ProgramState& prog = program();
  Document* doc = currentDocument();
  if (!doc) return;
  if (prog.playing) {
    // A stop the device refused changes nothing: it plays (or stays paused) as before.
    const BOOL stopped = IsWavePlaying() ? StopWavePlayback() : StopMidi();
    if (!stopped) return;
    prog.keepPosition = TRUE;
    prog.paused = FALSE;
    return;
  }
  // Nothing plays: a second Stop takes the position back to the start.
  if (doc->position == 0) return;
  doc->position = 0;
  if (EditViewIsOpen()) MovePositionLine(0);
  else ShowPanelTime(window, 0);
}

void OnPauseCommand(HWND window) {
  ProgramState& prog = program();
  if (!prog.playing) return;
  // The state follows what the device did: a pause or resume it refused changes nothing.
  BOOL done = FALSE;
  if (IsWavePlaying()) {
    done = prog.paused ? ResumeWavePlayback() : PauseWavePlayback();
    TrackPlayPosition();
  } else {
    done = prog.paused ? ResumeMidi() : PauseMidi();
  }
  if (!done) return;
  prog.paused = !prog.paused;
  RedrawPanelButton(window, BTN_PLAY);
  if (!EditViewIsOpen()) RedrawPanelField(window, FIELD_STATE_LAMP);
}

void OnRecordCommand(HWND window) {
  ProgramState& prog = program();
  if (prog.recording || prog.playing || EditViewIsSliding()) return;
  Document* doc = currentDocument();
  if (!doc || doc->kind == DOC_MIDI) {
    const BOOL made = FileNew(window);
    PostMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(kRecordButtonX, kRecordButtonY));
    if (!made) return;
  }
  recording().suspendSent = SuspendOtherPrograms();
  if (!StartRecording(window)) DrawPanelButton(window, BTN_RECORD, BUTTON_RELEASED);
}

void OnStopRecordingCommand(HWND window) {
  if (!program().recording) return;
  StopRecordingDevice();
  ResumeOtherPrograms();
  recording().suspendSent = FALSE;
}

}  // namespace wavedeck
