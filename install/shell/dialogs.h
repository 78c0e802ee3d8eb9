// The installer's dialogs and their common look: control colours, the etched frame around the
// help line, the colour strip, the logo, the help-line timer, window placement, and the
// routines the copy engine calls (progress, current file, disk prompt, failure question).
#pragma once

#include "install/engine/install_engine.h"

#include "platform/gdi/gdi_types.h"
#include "platform/user/winuser.h"

#include <span>
#include <string>

namespace install::shell {

// Placement flags: 1 left quarter, 2 right quarter, 4 top sixth, 8 bottom sixth.
void PlaceWindow(HWND parent, HWND window, UINT flags);
// Where PlaceWindow puts a w x h window over the parent rectangle (screen coordinates).
POINT PlacedOrigin(const RECT& parent, int width, int height, UINT flags);

// Drawing in the dialog's client coordinates of the control's rectangle.
void DrawEtchedFrame(HWND dialog, int control, HDC dc);
void DrawEtchedFrameNoTop(HWND dialog, int control, HDC dc);
void DrawColorBar(HWND dialog, int control, HDC dc);
void DrawLogo(HWND dialog, int control, HDC dc, HDC memory = 0);
// A control's rectangle in the dialog's client coordinates.
RECT ControlRect(HWND dialog, int control);
// A path typed into an edit control (up to 255 characters).
std::string PathText(HWND dialog, int control);
// A bitmap centred in a rectangle of the device context.
void DrawBitmapCentred(HDC dc, const RECT& area, HBITMAP bitmap, HDC memory = 0);
// TARVO_LOGO centred in a rectangle of the device context.
void DrawLogoIn(HDC dc, const RECT& area, HDC memory = 0);
// The strip's colour at column x for a control whose left plus right is `width_sum` and whose
// strip ends at `strip_right`.
COLORREF ColorBarColumn(int x, int width_sum, int strip_right);
// The progress bar's frame and, above 0 %, its red fill.
void DrawProgressBar(HWND dialog, HDC dc, int percent);
// Frame, strip and logo of a dialog (all but the start dialog).
void DrawDialogDecor(HWND dialog, int help_frame, HDC dc);
// The same as the dialog's whole paint.
void PaintDialogDecor(HWND dialog, int help_frame);

// WM_CTLCOLOR for every dialog: light grey faces, transparent black text, lists as they are.
LRESULT ControlColor(HDC dc, LPARAM lParam);

// One help-line area: a control (0: the whole dialog) and its help key.
struct HelpArea {
  int control;
  const char* key;
};
// The help key of the last area holding `cursor` (screen coordinates), or "" for none; a
// hidden control holds nothing.
std::string HelpKeyAt(HWND dialog, POINT cursor, std::span<const HelpArea> areas);
// A help tick: when the dialog is active, the help line gets the translation of the key under
// the cursor (one blank when none).
void ShowHelpLine(HWND dialog, int help_line, std::span<const HelpArea> areas);

BOOL SoftSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SoftOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DiskChangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL INSTALLPROGRESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void AboutBox(HWND owner);

// A folder typed into the directories dialog, made full: one without a drive goes on the
// drive of the path the dialog showed (C: when that has none), at its root unless it starts
// there already; "C:PX4100" becomes "C:\PX4100". A full path and an empty text stay as typed.
std::string FullFolderPath(std::string_view typed, std::string_view shown);

// "%d.%.2d  %s": the size in MB with two decimals and the translated unit.
std::string SizeText(DWORD bytes, const std::string& unit);

// The copy engine's routines.
int ProgressCallback(DWORD value);
void ShowCurrentFileCallback(const engine::ShownFile& file);
int DiskPromptCallback(const std::string& label, std::string& source_path);
bool FailureQuestion(const std::string& label, const std::string& target_path);
// The first box of the failure question alone (the translated label and the path), for a
// failure at the end of the program, when there is nothing left to stop. Always true.
bool TellFailure(const std::string& label, const std::string& target_path);
engine::EngineRoutines InstallRoutines();

}  // namespace install::shell
