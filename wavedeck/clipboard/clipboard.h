// The Edit menu's clipboard commands: Copy, Cut, Clear and the four Pastes, the CF_WAVE image
// (a complete RIFF WAVE file in one global block) they exchange, and the main window's answers
// to the clipboard's rendering messages.
//
// Copy keeps the copied frames in a temporary-file buffer of its own and announces CF_WAVE and
// Native for delayed rendering: the image is built only when a program asks for it. The
// pastes take the CF_WAVE image, check that its format is the document's and insert it behind
// the cursor, overwrite with it, mix it in or repeat it over the selection.
#pragma once

#include "platform/core/types.h"
#include "wavedeck/documents/documents.h"

#include <cstdint>

namespace wavedeck {

inline constexpr UINT AREA_CLIPBOARD = 6013;

inline constexpr UINT IDS_CANNOT_PASTE = 2029;        // "Cannot Paste!"
inline constexpr UINT IDS_DATA_TYPE_MISMATCH = 2030;  // "Data type does not match."
inline constexpr UINT IDS_NO_CLIPBOARD_DATA = 2031;   // "Cannot get clipboard data."

// What the recorder has on the clipboard (program-wide).
struct ClipboardState {
  WORD buffer = 0;     // the copied frames (a temporary-file buffer); 0: nothing of ours
  LONG rangeStart = 0;  // the copied range in its source document, inclusive
  LONG rangeEnd = 0;
  char sourcePath[DOCUMENT_PATH_CHARS] = {};
  WORD sourceIsNew = 0;
};
ClipboardState& clipboardState();

// --- Commands on the current document: 1 on success, 0 on failure or when nothing was done ---
BOOL CopySelection();   // 2030: the selection, or the whole document without one
BOOL CutSelection();    // 2020
BOOL ClearSelection();  // 2050
BOOL PasteInsert();     // 2041: behind the frame at the cursor
BOOL PasteReplace();    // 2042: over the frames from the cursor on, never past the end
BOOL PasteMix();        // 2044: averaged into the frames from the cursor on
BOOL PasteFill();       // 2043: repeated over the selection

// The table's handler of 2020-2050: runs the command and, after a change, makes the position
// and selection follow it.
void OnClipboardCommand(HWND window, UINT id, LPARAM lParam);

// --- The image ---
// Builds the CF_WAVE image of the clipboard buffer in a new shareable block of frames x align
// + 128 bytes (the bytes after the image zeroed); 0 without a buffer or after a failure.
HGLOBAL RenderWaveClipboard();
// Checks a CF_WAVE image against the document's format: the offset of its first sample byte
// and (out) its frame count, or 0 after the failure's box. The frames are cut to the bytes the
// block holds.
DWORD ParseWaveClipboard(HGLOBAL image, DWORD rate, WORD channels, WORD bits, DWORD* frames);

// --- Sample work ---
// a[i] = a[i] / 2 + b[i] / 2, each half truncated toward zero.
void AverageSamples16(std::int16_t* a, const std::int16_t* b, DWORD count);
// Averages `count` frames of `source` into the buffer from frame `first` on.
BOOL MixIntoBuffer(UINT buffer, DWORD first, DWORD count, const BYTE* source);
// Writes the n source frames over [first, last] again and again, the last copy cut short.
// 0 for n = 0.
BOOL RepeatFrames(UINT buffer, DWORD first, DWORD last, const BYTE* source, DWORD n);

// --- Main-window messages ---
LRESULT OnRenderFormat(HWND window, UINT format);
LRESULT OnRenderAllFormats(HWND window);
LRESULT OnDestroyClipboard(HWND window);

}  // namespace wavedeck
