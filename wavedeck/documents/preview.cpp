// The Open dialog's preview: the typed names played one after the other, each moving on when
// its device has closed. An action pressed meanwhile (Cancel, OK, Browse, Info, Stop) waits
// for that close and is then carried out instead of the next item.
#include "wavedeck/documents/file_dialogs.h"
#include "wavedeck/wait_cursor.h"

#include "platform/mmsystem/mci.h"
#include "platform/mmsystem/wave.h"
#include "platform/user/winuser.h"
#include "wavedeck/program.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"

namespace wavedeck::documents_detail {

namespace {

// On failure p is left unchanged, so StartNextPreviewItem goes on to the next name.
bool startMidiItem(HWND dialog, Preview& p, const std::string& path) {
  if (!PlayMidiFile(dialog, path.c_str())) return false;
  // The sequencer is the preview's; the documents' MIDI state keeps none.
  p.midiDevice = midi().deviceId;
  midi().deviceId = 0;
  p.kind = DOC_MIDI;
  return true;
}

// The loaded buffer becomes the preview's only once playback has started; a buffer whose playback
// fails is freed here, and a playing one is freed by endItem.
bool startWaveItem(HWND dialog, Preview& p, const std::string& path) {
  UINT buffer = 0;
  {
    WaitCursor wait;
    buffer = LoadWaveFile(dialog, path.c_str());
  }
  if (!buffer) return false;
  if (!StartPreviewPlayback(dialog, static_cast<WORD>(buffer))) {
    FreeWaveBuffer(buffer);
    return false;
  }
  p.kind = DOC_WAVE;
  p.buffer = static_cast<WORD>(buffer);
  return true;
}

// Consumes a pending Stop and relabels the button Play; the other pending flags are cleared by the
// handlers they trigger.
void previewOver(HWND dialog) {
  Preview& p = fileDialogs().preview;
  p.pendingStop = FALSE;
  SetPlayText(dialog, IDS_PLAY_TEXT);
}

// The item's device has closed: what was pressed meanwhile, or the next item.
void endItem(HWND dialog) {
  Preview& p = fileDialogs().preview;
  // deviceOpen is cleared first, so a reposted command finds no playing preview and does not wait
  // again, and later device messages are ignored.
  p.deviceOpen = FALSE;
  SetPlayText(dialog, IDS_PLAY_TEXT);
  if (p.buffer) FreeWaveBuffer(p.buffer);
  p.buffer = 0;
  p.midiDevice = 0;

  // Only one action is reposted, with Cancel before OK before Browse before Info; with pendingOk
  // and pendingInfo both set, OK is posted and pendingInfo stays set.
  int repost = 0;
  if (p.pendingCancel) {
    repost = IDCANCEL;
  } else if (p.pendingOk) {
    repost = IDOK;
  } else if (p.pendingBrowse) {
    repost = IDC_BROWSE;
  } else if (p.pendingInfo) {
    repost = IDC_INFO;
  }
  if (repost != 0) {
    p.pendingCancel = p.pendingOk = FALSE;
    previewOver(dialog);
    // Posted rather than sent, so the button's handler runs after this device message has
    // returned; BN_CLICKED in the high word passes onCommand's click check.
    PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(repost), MAKELONG(GetDlgItem(dialog, repost), BN_CLICKED));
    return;
  }
  // Stop alone ends the run and the remaining names are not played.
  if (p.pendingStop) {
    previewOver(dialog);
    return;
  }
  StartNextPreviewItem(dialog);
}

}  // namespace

void SetPlayText(HWND dialog, UINT id) { SetDlgItemText(dialog, IDC_PLAY, RecorderString(id).c_str()); }

std::string PreviewPath(const std::string& name, const std::string& directory) {
  const std::string lower = LowerCased(name);
  return lower.find('\\') != std::string::npos ? lower : directory + lower;
}

void StartNextPreviewItem(HWND dialog) {
  Preview& p = fileDialogs().preview;
  // Each call starts at most one item, taken from p.next and bounded by both count and the list
  // size; a name that fails to start is skipped for the next one.
  while (p.next < static_cast<std::size_t>(p.count) && p.next < p.names.size()) {
    const std::string path = PreviewPath(p.names[p.next++], p.directory);
    const bool started = KindFromExtension(path.c_str()) == DOC_MIDI ? startMidiItem(dialog, p, path)
                                                                     : startWaveItem(dialog, p, path);
    if (started) {
      p.deviceOpen = TRUE;
      SetPlayText(dialog, IDS_STOP_TEXT);
      return;
    }
  }
  previewOver(dialog);
}

// Only asks the device to stop; the item ends later, when its close or notify message reaches
// OnPreviewDeviceMessage.
void StopPreview(HWND dialog) {
  Preview& p = fileDialogs().preview;
  if (!p.deviceOpen) return;
  if (p.kind == DOC_WAVE) {
    PlaybackState& pb = playback();
    pb.bytesToQueue = 0;
    if (pb.device) waveOutReset(pb.device);
    return;
  }
  MCI_GENERIC_PARMS stop;
  stop.dwCallback = dialog;
  mciSendCommand(p.midiDevice, MCI_STOP, MCI_NOTIFY, reinterpret_cast<LPARAM>(&stop));
}

bool OnPreviewDeviceMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Preview& p = fileDialogs().preview;
  // False when no item plays, so the hook answers 0 for these messages.
  if (!p.deviceOpen) return false;
  if (p.kind == DOC_WAVE && message == MM_WOM_DONE) {
    OnPlayBlockDone(dialog, static_cast<HWAVEOUT>(wParam), reinterpret_cast<WAVEHDR*>(lParam), p.buffer);
    return true;
  }
  if (p.kind == DOC_WAVE && message == MM_WOM_CLOSE) {
    PlaybackState& pb = playback();
    // Only the close of the device recorded in closedDevice ends the item.
    if (static_cast<HWAVEOUT>(wParam) != pb.closedDevice) return false;
    pb.closedDevice = 0;
    endItem(dialog);
    return true;
  }
  if (p.kind == DOC_MIDI && message == MM_MCINOTIFY) {
    const auto device = static_cast<MCIDEVICEID>(lParam);
    if (device != p.midiDevice) return false;
    // Other notifications are consumed without effect; only a successful one closes the sequencer
    // and ends the item.
    if (wParam != MCI_NOTIFY_SUCCESSFUL) return true;
    MCI_GENERIC_PARMS close;
    mciSendCommand(device, MCI_CLOSE, 0, reinterpret_cast<LPARAM>(&close));
    endItem(dialog);
    return true;
  }
  return false;
}

}  // namespace wavedeck::documents_detail
