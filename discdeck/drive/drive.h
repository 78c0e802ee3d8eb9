// The drive: opening the CD-audio device, the media and play status, the table of contents,
// and the once-a-second poll that notices a disc going in or out.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

BOOL OpenCdDevice(HWND window);
// An empty drive found when the device opens: the caption is "No Disc" (unless hosted), as
// after a removal, and the panel shows OPEN.
void ShowEmptyDrive(HWND window);
void CloseCdDevice(HWND window);
BOOL IsMediaPresent(HWND window);
BOOL IsDrivePlaying(HWND window);
BOOL ReadTableOfContents(HWND window);
void PollDrive(HWND window);
// Cancels the description dialog, then the main open dialog, then Maintain under it.
void CancelOpenDialogs(HWND window);

}  // namespace discdeck
