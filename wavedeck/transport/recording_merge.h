// The end of a recording: the take goes into the document it was recorded for.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

// The input device has closed: the blocks are released, the take's file closed, and the take
// replaces the document's empty buffer or is inserted at its position. A take that cannot go
// into its document is kept as a new document when a slot is free. Sets the recording-closed
// flag last.
void FinishRecording(HWND window);

// Page-unlocks and unlocks the blocks locked for the input device.
void ReleaseRecordBlocks();

}  // namespace wavedeck
