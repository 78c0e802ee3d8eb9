#include "wavedeck/app/shutdown.h"

#include "wavedeck/app/startup.h"
#include "wavedeck/commands/help.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/ole/ole_server.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transfer_blocks.h"

#include "platform/common/common.h"
#include "platform/core/eventlog.h"
#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

void TraceStopStep(const char* step) { px::eventLog().add("wavedeck.stop", {{"step", step}}); }

// Writes the settings; a file that does not take a choice made in this session is told once,
// naming it, since that choice is then gone next time.
void writeSettings() {
  const ProgramState& state = program();
  if (WriteIniSettings(state.instance, IDS_SECTION_RECORDER, kRecorderSettingsTable, state.settings,
                       state.settingsAtStart))
    return;
  const std::string path = BuildIniPath(program().instance);
  ShowMessageById(program().instance, 0, IDS_APP_NAME, AREA_NONE, 0, 0, IDS_SETTINGS_NOT_SAVED, 0, 0, BOX_ERROR,
                  path.c_str());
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
  // The OLE library lets the server go first (clients' documents are released meanwhile).
  RevokeOleServer();
  TraceStopStep("timer");
  StopDisplayTimer(window);
  TraceStopStep("help");
  QuitHelp(window);
  TraceStopStep("settings");
  writeSettings();
  // The devices are stopped and every header is back before anything they use is freed.
  TraceStopStep("devices");
  StopDevicesSynchronously();
  TraceStopStep("objects");
  DestroyEditPanel();
  ReleaseDrawingObjects();
  ReleasePanelBitmaps();
  TraceStopStep("blocks");
  FreeTransferBlocks();
  TraceStopStep("documents");
  ReleaseDocumentTable();
  TraceStopStep("zvui");
  ReleaseUiRegistration();
  TraceStopStep("store");
  ReleaseWaveStore();
  TraceStopStep("common");
  ReleaseCommonRegistration();
  TraceStopStep("ole");
  ReleaseOleServer();
  TraceStopStep("quit");
  PostQuitMessage(0);
}

}  // namespace wavedeck
