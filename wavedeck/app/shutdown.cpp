#include "wavedeck/app/shutdown.h"

#include "wavedeck/app/startup.h"
#include "wavedeck/commands/help.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transfer_blocks.h"

#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

void writeSettings() {
  WriteIniSettings(program().instance, IDS_SECTION_RECORDER, kRecorderSettingsTable, program().settings);
}

}  // namespace

void StopDevicesSynchronously() {
  StopPlaybackSynchronously();
  StopRecordingSynchronously();
  CloseMidiDevice();
}

void CloseEverythingWithoutQuestions() {
  StopDevicesSynchronously();
  if (startupRecord().documentTable) CloseAllDocuments();
}

void OnSessionEnding(HWND) {
  CloseEverythingWithoutQuestions();
  writeSettings();
  ReleaseWaveStore();
}

void OnDestroyMainWindow(HWND window) {
  StopDisplayTimer(window);
  QuitHelp(window);
  writeSettings();
  // The devices are stopped and every header is back before anything they use is freed.
  StopDevicesSynchronously();
  ReleaseDrawingObjects();
  ReleasePanelBitmaps();
  FreeTransferBlocks();
  ReleaseDocumentTable();
  ReleaseUiRegistration();
  ReleaseWaveStore();
  ReleaseCommonRegistration();
  ReleaseOleServer();
  PostQuitMessage(0);
}

}  // namespace wavedeck
