// The transport commands reach the playback, recording and MIDI code from here.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/command_ids.h"

#include "wavedeck/transport/transport_commands.h"

namespace wavedeck {

void OnTransportCommand(HWND window, UINT id) {
  using namespace documents_detail;
  switch (id) {
    case CMD_PLAY:
      OnPlayCommand(window);
      break;
    case CMD_STOP:
      OnStopCommand(window);
      break;
    case CMD_PAUSE:
      OnPauseCommand(window);
      break;
    case CMD_RECORD:
      OnRecordCommand(window);
      break;
    case CMD_STOP_RECORDING:
      OnStopRecordingCommand(window);
      break;
    default:  // 109 (Play List) is accepted and does nothing
      break;
  }
}

}  // namespace wavedeck
