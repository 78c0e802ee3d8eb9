// The four Pastes and the reading of a CF_WAVE image.
#include "wavedeck/clipboard/clipboard.h"
#include "wavedeck/clipboard/clipboard_internal.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/clipboard/wave_image.h"

#include "wavedeck/program.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"
#include "wavedeck/wait_cursor.h"

#include "platform/kernel/memory.h"

#include <algorithm>

namespace wavedeck {

using namespace clipboard_detail;

namespace {

// Places of the "no clipboard data" box, by command.
constexpr UINT kPlaceInsert = 5;
constexpr UINT kPlaceReplace = 6;
constexpr UINT kPlaceMix = 7;
constexpr UINT kPlaceFill = 8;
constexpr UINT kPlaceParse = 10;
constexpr UINT kDetailNoData = 1;
constexpr UINT kDetailMismatch = 7;

// The CF_WAVE image of the open clipboard, checked against the document's format and locked
// while the command uses its frames.
class PastedImage {
 public:
  PastedImage(UINT place, const PCMWAVEFORMAT& format) : handle_(GetClipboardData(CF_WAVE)) {
    if (!handle_) {
      ShowClipboardBox(place, kDetailNoData, IDS_CANNOT_PASTE, IDS_NO_CLIPBOARD_DATA);
      return;
    }
    const DWORD offset = ParseWaveClipboard(handle_, format.wf.nSamplesPerSec, format.wf.nChannels,
                                            format.wBitsPerSample, &frames_);
    if (offset == 0) return;
    base_ = static_cast<const BYTE*>(GlobalLock(handle_));
    if (base_) data_ = base_ + offset;
  }
  ~PastedImage() {
    if (base_) GlobalUnlock(handle_);
  }
  PastedImage(const PastedImage&) = delete;
  PastedImage& operator=(const PastedImage&) = delete;

  // Frames to paste: none unless the image was read.
  DWORD frames() const { return data_ ? frames_ : 0; }
  const BYTE* data() const { return data_; }

 private:
  HGLOBAL handle_;
  DWORD frames_ = 0;
  const BYTE* base_ = nullptr;
  const BYTE* data_ = nullptr;
};

BOOL writeAt(UINT buffer, DWORD first, DWORD count, const BYTE* source) {
  if (!OpenWaveBuffer(buffer)) return 0;
  const BOOL ok = WriteFramesAt(buffer, first, count, source);
  CloseWaveBuffer(buffer);
  return ok;
}

// Replace, Mix and Fill change the frames of a range in place; a copy of the range is the
// undo data, and puts the range back when the change fails on the way.
BOOL pasteOverRange(UINT command, UINT place) {
  const int index = ClipboardDocument();
  if (index < 0) return 0;
  const Document& doc = document(index);
  const UINT buffer = doc.buffer;
  const DWORD frames = WaveBufferFrames(buffer);
  const bool fill = command == CMD_PASTE_FILL;
  if (frames == 0 || (fill && doc.selStart == kNoSelection)) return 0;
  WaitCursor wait;
  OpenedClipboard clipboard(program().mainWindow);
  const PCMWAVEFORMAT format = WaveBufferFormat(buffer);
  const PastedImage image(place, format);
  const DWORD n = image.frames();
  // An empty image changes nothing (a fill with it would never end).
  if (n == 0) return 0;
  DWORD first = 0;
  DWORD count = 0;
  if (fill) {
    first = static_cast<DWORD>(doc.selStart);
    count = static_cast<DWORD>(doc.selEnd - doc.selStart) + 1;
  } else {
    first = static_cast<DWORD>(std::max<LONG>(doc.position, 0));
    count = std::min(frames - first, n);
  }
  SetUndoState(0);
  const UINT undo = CreateWaveBuffer(format, count, TRUE);
  if (!undo) return 0;
  if (!CopyFrames(undo, 0, buffer, first, count)) {
    FreeWaveBuffer(undo);
    return 0;
  }
  BOOL ok = 0;
  switch (command) {
    case CMD_PASTE_REPLACE: ok = writeAt(buffer, first, count, image.data()); break;
    case CMD_PASTE_MIX: ok = MixIntoBuffer(buffer, first, count, image.data()); break;
    default: ok = RepeatFrames(buffer, first, first + count - 1, image.data(), n); break;
  }
  if (!ok) {
    CopyFrames(buffer, first, undo, 0, count);
    FreeWaveBuffer(undo);
    return 0;
  }
  CommitUndo({.command = command, .document = index, .undoBuffer = undo});
  return 1;
}

}  // namespace

DWORD ParseWaveClipboard(HGLOBAL image, DWORD rate, WORD channels, WORD bits, DWORD* frames) {
  auto* bytes = static_cast<char*>(GlobalLock(image));
  if (!bytes) {
    ShowClipboardBox(kPlaceParse, 2, IDS_CANNOT_PASTE, IDS_FAILED_TO_OPEN);
    return 0;
  }
  WaveImage read;
  const UINT detail = ReadWaveImage(bytes, GlobalSize(image), &read);
  GlobalUnlock(image);
  if (detail != 0) {
    ShowClipboardBox(kPlaceParse, detail, IDS_CANNOT_PASTE, WaveReadText(detail));
    return 0;
  }
  const PCMWAVEFORMAT& f = read.format;
  // The block align is the document's too, so the frames are read as the document stores them.
  const auto align = static_cast<WORD>(channels * (bits / 8));
  if (f.wf.nChannels != channels || f.wf.nSamplesPerSec != rate || f.wBitsPerSample != bits ||
      f.wf.nBlockAlign != align || align == 0) {
    ShowClipboardBox(kPlaceParse, kDetailMismatch, IDS_CANNOT_PASTE, IDS_DATA_TYPE_MISMATCH);
    return 0;
  }
  *frames = read.dataBytes / align;
  return read.dataOffset;
}

BOOL PasteInsert() {
  const int index = ClipboardDocument();
  if (index < 0) return 0;
  const UINT old = document(index).buffer;
  const PCMWAVEFORMAT format = WaveBufferFormat(old);
  WaitCursor wait;
  OpenedClipboard clipboard(program().mainWindow);
  const PastedImage image(kPlaceInsert, format);
  const DWORD n = image.frames();
  if (n == 0) return 0;
  SetUndoState(0);
  const DWORD frames = WaveBufferFrames(old);
  // The frames go in behind the frame at the cursor; into an empty document at its start.
  const DWORD head = frames == 0 ? 0 : static_cast<DWORD>(std::max<LONG>(document(index).position + 1, 0));
  const UINT joined = CreateWaveBuffer(format, frames + n, TRUE);
  if (!joined) return 0;
  const bool ok = CopyFrames(joined, 0, old, 0, head) && CopyFrames(joined, head + n, old, head, frames - head) &&
                  writeAt(joined, head, n, image.data());
  if (!ok) {
    FreeWaveBuffer(joined);
    return 0;
  }
  CommitUndo({.command = CMD_PASTE_INSERT, .document = index, .undoBuffer = old, .newBuffer = joined});
  return 1;
}

BOOL PasteReplace() { return pasteOverRange(CMD_PASTE_REPLACE, kPlaceReplace); }
BOOL PasteMix() { return pasteOverRange(CMD_PASTE_MIX, kPlaceMix); }
BOOL PasteFill() { return pasteOverRange(CMD_PASTE_FILL, kPlaceFill); }

}  // namespace wavedeck
