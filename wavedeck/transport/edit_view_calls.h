// What the transport asks of the edit view (the slide-out waveform view). The view tells the
// transport its calls when it is built; until then the view counts as closed.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

struct TransportEditViewCalls {
  BOOL (*isOpen)() = nullptr;
  BOOL (*isSliding)() = nullptr;        // its open or close animation runs
  BOOL (*hasComputedView)() = nullptr;  // its picture of the buffer is computed
  // Erases the position line where it lies and draws it at `position`.
  void (*movePositionLine)(LONG position) = nullptr;
  // Playback ended: a range marked during playback stops being marked (dropped when it ended
  // before it began) and the selection field is redrawn.
  void (*endMarking)() = nullptr;
  // Pause and resume: the position line goes to where the device is.
  void (*trackPlayPosition)() = nullptr;
  // After a recording: the view fits the whole buffer, rebuilds its peaks and redraws itself,
  // its name-and-length field and its time ruler.
  void (*showWholeBuffer)() = nullptr;
};

void SetTransportEditViewCalls(const TransportEditViewCalls& calls);
const TransportEditViewCalls& TransportEditView();

}  // namespace wavedeck
