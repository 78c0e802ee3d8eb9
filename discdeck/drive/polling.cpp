/*
 * Watches the CD drive from a periodic poll and keeps the player in step with it. PollDrive opens
 * the device when none is open and refreshes the time display while playing. Every PollDivisor-th
 * call it also compares media presence with DiscPresent; a change runs discInserted or
 * discRemoved, which update the menu, caption, panel and tray animation. ReadTableOfContents
 * builds a new track table on the side and swaps it in only when every track length was read, so a
 * failure leaves the old table and count together. DiscLength and DiscTracksReported, set along
 * with the table, let AnotherDiscIsIn notice a swapped disc.
 */
#include "discdeck/app/messages.h"
#include "discdeck/app/disc_lookup.h"
#include "discdeck/app/window.h"
#include "discdeck/displays/displays.h"
#include "discdeck/drive/cd_device.h"
#include "discdeck/drive/drive.h"
#include "discdeck/drive/track_table.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"

#include "platform/kernel/memory.h"
#include "platform/mmsystem/mci.h"
#include "platform/user/menus/menus.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstring>

namespace discdeck {

namespace {

// Delay between tray animation frames; each animation blocks for about 200 ms.
constexpr int kTrayWaitMs = 40;

void tocError(HWND window, UINT detail, MciResult error) {
  // MCI errors while reading the table are shown only when MayShowUnderHost allows it; otherwise
  // they pass silently.
  if (MayShowUnderHost()) ShowPlayerMciError(window, AREA_PLAYER, 9, detail, error);
}

void trayIn(HWND window) {
  DrawTrayFrame(window, 12);
  for (int frame : {8, 7, 6, 5}) {
    WaitMilliseconds(kTrayWaitMs);
    DrawTrayFrame(window, frame);
  }
  WaitMilliseconds(kTrayWaitMs);
  DrawTrayFrame(window, 9);
}

void trayOut(HWND window) {
  for (int frame : {5, 6, 7, 8}) {
    DrawTrayFrame(window, frame);
    WaitMilliseconds(kTrayWaitMs);
  }
  DrawTrayFrame(window, 12);
  WaitMilliseconds(kTrayWaitMs);
  DrawTrayFrame(window, 13);
}

// A disc swapped between two polls, with no empty moment between: the drive reports another
// track count or length than the table was read from. Unknown values tell nothing.
BOOL AnotherDiscIsIn() {
  const PlayerState& p = player();
  // A length of 0 means the last table read left it unknown, so no comparison is made.
  if (p.DiscLength == 0) return FALSE;
  DWORD tracks = 0;
  DWORD length = 0;
  if (StatusItem(MCI_STATUS_NUMBER_OF_TRACKS, 0, tracks) != 0 || StatusItem(MCI_STATUS_LENGTH, 0, length) != 0)
    return FALSE;
  return tracks != p.DiscTracksReported || length != p.DiscLength;
}

void setMenuItems(UINT flags) {
  // The panel menu's items follow the disc.
  if (const HMENU menu = PanelPopupMenu()) {
    EnableMenuItem(menu, CMD_EDIT_TITLES, MF_BYCOMMAND | flags);
    EnableMenuItem(menu, CMD_EDIT_PROGRAM, MF_BYCOMMAND | flags);
  }
}

void discInserted(HWND window) {
  PlayerState& p = player();
  // NoDisc is cleared first, since DrawTitleText draws nothing while it is set.
  p.NoDisc = 0;
  setMenuItems(MF_ENABLED);
  if (!p.Hosted) SetWindowText(window, texts().caption);
  // A failed read leaves the previous table in place, and the insertion goes on regardless.
  ReadTableOfContents(window);
  if (!p.Hidden) {
    trayIn(window);
    BlackOut(window, 215, 34, 297, 61);
    for (int e = ELEM_LED_LABEL_FIRST; e < ELEM_LED_LABEL_FIRST + 4; ++e) DrawPanelElement(window, 0, e);
    if (p.Playing) ShowSign(window, ELEM_PLAY_SIGN);
  }
  FindDiscRecord(window);
}

void discRemoved(HWND window) {
  PlayerState& p = player();
  p.NoDisc = 1;
  PostMessage(window, WM_LBUTTONDOWN, 0, MAKELONG(0xFFF0, 0xFFF0));
  setMenuItems(MF_GRAYED);
  p.CurrentRecordIndex = 0;
  // Open dialogs are cancelled by posted commands, which run only after this function returns.
  CancelOpenDialogs(window);
  if (!p.Hidden) {
    DrawPanelElement(window, 0, ELEM_PLAY_UP);
    for (int e = ELEM_LED_O; e < ELEM_LED_O + 4; ++e) DrawPanelElement(window, 0, e);
    constexpr RECT kBlackOuts[] = {{158, 32, 205, 61}, {150, 32, 165, 40}, {205, 32, 215, 40}, {253, 32, 259, 40},
                                   {251, 40, 257, 52}, {169, 15, 299, 30}, {92, 71, 289, 86},  {115, 35, 132, 45}};
    for (const RECT& r : kBlackOuts) BlackOut(window, r.left, r.top, r.right, r.bottom);
    trayOut(window);
  }
  // Play and repeat flags drop with the disc; the MODE_NORMAL command posted below resets the play
  // mode once the queue reaches it.
  p.RepeatAll = p.RepeatTrack = p.Playing = 0;
  panelSigns().ButtonDown = 0;
  if (!p.Hosted) SetWindowText(window, texts().noDisc);
  p.ProgramEntry = 0;
  PostMessage(window, WM_COMMAND, MODE_NORMAL, 0);
}

}  // namespace

BOOL OpenCdDevice(HWND window) {
  PlayerState& p = player();
  MCI_OPEN_PARMS open;
  open.dwCallback = window ? window : GetActiveWindow();
  open.lpstrDeviceType = "cdaudio";
  // On failure DeviceId stays 0, so every poll tries to open the device again.
  if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<LPARAM>(&open)) != 0) {
    p.DeviceId = 0;
    p.IgnoreNextNotify = 1;
    return FALSE;
  }
  p.DeviceId = open.wDeviceID;
  MCI_GETDEVCAPS_PARMS caps;
  caps.dwItem = MCI_GETDEVCAPS_CAN_EJECT;
  if (const MciResult error = mciSendCommand(p.DeviceId, MCI_GETDEVCAPS, MCI_WAIT | MCI_GETDEVCAPS_ITEM,
                                             reinterpret_cast<LPARAM>(&caps))) {
    ShowPlayerMciError(0, AREA_PLAYER, 1, 2, error);
  }
  p.DiscPresent = IsMediaPresent(window);
  // An empty drive has no table of contents; the first poll that finds a disc reads it.
  if (p.DiscPresent) ReadTableOfContents(window);
  return TRUE;
}

void CloseCdDevice(HWND window) {
  PlayerState& p = player();
  if (!p.DeviceId) return;
  MCI_GENERIC_PARMS generic;
  if (const MciResult error = mciSendCommand(p.DeviceId, MCI_CLOSE, MCI_WAIT, reinterpret_cast<LPARAM>(&generic)))
    ShowPlayerMciError(window, AREA_PLAYER, 2, 3, error);
  // Zeroed even when closing failed, so a later poll opens the device afresh.
  p.DeviceId = 0;
}

void ShowEmptyDrive(HWND window) {
  if (!player().DiscPresent && !player().Hosted) SetWindowText(window, texts().noDisc);
}

BOOL IsMediaPresent(HWND window) {
  PlayerState& p = player();
  DWORD present = 0;
  if (const MciResult error = StatusItem(MCI_STATUS_MEDIA_PRESENT, 0, present)) {
    // One box for a run of failures; the next success re-arms it.
    if (!p.MediaErrorShown) ShowPlayerMciError(window, AREA_PLAYER, 5, 1, error);
    p.MediaErrorShown = 1;
    // A failed request counts as no disc.
    return FALSE;
  }
  p.MediaErrorShown = 0;
  return present ? TRUE : FALSE;
}

BOOL IsDrivePlaying(HWND) {
  DWORD mode = 0;
  // A failed status read counts as not playing.
  return StatusItem(MCI_STATUS_MODE, 0, mode) == 0 && mode == MCI_MODE_PLAY;
}

BOOL ReadTableOfContents(HWND window) {
  PlayerState& p = player();
  DWORD reported = 0;
  // Cleared first so that any failure below leaves the disc's identity unknown and AnotherDiscIsIn
  // idle.
  p.DiscTracksReported = p.DiscLength = 0;
  if (const MciResult error = StatusItem(MCI_STATUS_NUMBER_OF_TRACKS, 0, reported)) return tocError(window, 1, error), FALSE;
  // The time format is set before any track length is read.
  if (const MciResult error = SetTmsfFormat()) return tocError(window, 2, error), FALSE;
  // The disc's length only tells this disc from the next; a failure leaves it unknown.
  DWORD length = 0;
  if (StatusItem(MCI_STATUS_LENGTH, 0, length) == 0) {
    p.DiscTracksReported = reported;
    p.DiscLength = length;
  }
  // At most 99 tracks: the orders and programs hold 99 entries.
  const int count = static_cast<int>(std::min<DWORD>(reported, db::kMaxTracks));
  HGLOBAL block = 0;
  // The new block is allocated before the old one is freed, so a failed allocation leaves the old
  // table and count in use.
  if (!ReplaceTrackTable(count, block)) {
    ShowPlayerMessage(window, AREA_PLAYER, 4, 3, IDS_MEMORY_LOW);
    return FALSE;
  }
  auto* entries = static_cast<db::TrackEntry*>(GlobalLock(block));
  for (int t = 1; t <= count; ++t) {
    DWORD length = 0;
    if (const MciResult error = StatusItem(MCI_STATUS_LENGTH, static_cast<DWORD>(t), length)) {
      // The count and the table change only together.
      GlobalUnlock(block);
      GlobalFree(block);
      tocError(window, 4, error);
      return FALSE;
    }
    entries[t - 1].Length = length;
  }
  GlobalUnlock(block);
  // FreeTrackTable zeroes TrackCount, so the count is set only after the new block is stored.
  FreeTrackTable();
  p.TrackTable = block;
  p.TrackCount = count;
  return TRUE;
}

void PollDrive(HWND window) {
  PlayerState& p = player();
  if (!p.DeviceId) {
    if (OpenCdDevice(window)) {
      ShowEmptyDrive(window);
      FindDiscRecord(window);
      InvalidateRect(window, nullptr, TRUE);
    }
    return;
  }
  // Nothing is polled while dragging, not even the time display.
  if (p.Dragging) return;
  BOOL present = IsMediaPresent(window);
  // The time display refreshes on every poll, while presence changes are acted on only every
  // PollDivisor-th poll.
  if (p.Playing && present && p.PollShowsTime) ShowTimeDisplay(window);
  // The floor of 1 keeps a zero divisor from dividing by zero; with a divisor of 3 the change
  // check runs on every third poll.
  p.PollCounter = (p.PollCounter + 1) % std::max(1, p.PollDivisor);
  if (p.PollCounter != 0) return;
  // A disc changed for another without the drive being empty in between is taken as the old
  // disc going: the next poll then finds the new one coming, as after an eject.
  if (present && p.DiscPresent && AnotherDiscIsIn()) present = FALSE;
  // Only a change of presence goes further; polls that find the same state do nothing more.
  if (present == p.DiscPresent) return;
  p.DiscPresent = present;
  if (present) {
    discInserted(window);
  } else {
    discRemoved(window);
  }
  if (!p.Hidden) {
    // The panel's sign areas and the title line are repainted at once rather than at the next idle
    // paint.
    constexpr RECT kSigns[] = {{92, 20, 133, 30}, {92, 38, 107, 53}, {115, 48, 132, 55}, {92, 71, 289, 86}};
    for (const RECT& r : kSigns) InvalidateRect(window, &r, TRUE);
    UpdateWindow(window);
  }
}

void CancelOpenDialogs(HWND window) {
  PlayerState& p = player();
  for (HWND dialog : {p.OpenDescriptionDialog, p.OpenDialog, p.UnderDialog}) {
    // Posted cancels close the dialogs after this returns; IsWindow skips handles whose dialog is
    // already gone.
    if (dialog && IsWindow(dialog)) PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

}  // namespace discdeck
