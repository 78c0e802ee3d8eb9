// Painting the view: the background bitmap, the waveform columns from the peak table, the
// inverted selection band, the red position line and the position readout.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/editview/view_internal.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/timeformat/time_format.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <algorithm>

namespace wavedeck {

using namespace editview_detail;

namespace {


// Columns the waveform has: whole columns of the view, at most 316.
int drawnColumns() {
  // Frames of the view, both ends included, divided by frames per column and capped at
  // kViewColumns: start 0, end 9999 and spp 50 give 200 columns. A scale below 1 gives none.
  const EditViewState& v = editView();
  if (v.spp < 1) return 0;
  return static_cast<int>(std::min<LONG>((v.end - v.start + 1) / v.spp, kViewColumns));
}

void verticalLine(HDC dc, int x, int fromY, int toY) {
  MoveTo(dc, x, fromY);
  LineTo(dc, x, toY);
}

// The inverted span the selection gives, or none (right < left).
struct BandSpan {
  int left;
  int right;
};

// No selection (selStart -1), no scale, or a selection ending before the view gives no band. A
// start before the view clamps to kColumnX and the end is capped at kLastColumnX; when both land
// in one column the band is widened to two pixels, so left = right = kColumnX + 5 gives kColumnX +
// 4 to kColumnX + 5, or kColumnX to kColumnX + 1 at the left edge.
BandSpan selectionSpan(const Document& doc) {
  const EditViewState& v = editView();
  if (doc.selStart == -1 || v.spp < 1 || doc.selEnd < v.start) return {0, -1};
  const int left = doc.selStart < v.start ? kColumnX : columnOf(doc.selStart) + kColumnX;
  const int right = std::min(columnOf(doc.selEnd) + kColumnX, kLastColumnX);
  if (left > kLastColumnX || right < kColumnX) return {0, -1};
  if (right > left) return {left, right};
  return left <= kColumnX ? BandSpan{left, left + 1} : BandSpan{left - 1, left};
}

}  // namespace

namespace editview_detail {

// DSTINVERT undoes itself, so inverting the same columns twice restores them; the width counts
// both ends.
void invertColumns(HDC dc, int from, int to) {
  if (to < from) return;
  PatBlt(dc, from, kWaveTop, to - from + 1, kWaveBottom - kWaveTop, DSTINVERT);
}

// Only the columns whose membership changes are inverted: moving the band from 10–20 to 15–25
// inverts 10–14 and 21–25 and leaves 15–20 alone. The stored band must therefore match what is on
// screen, or the toggles land in the wrong place.
void setBand(HDC dc, int left, int right) {
  EditViewState& v = editView();
  const bool hadBand = v.bandRight >= v.bandLeft;
  const bool hasBand = right >= left;
  auto inOld = [&](int x) { return hadBand && x >= v.bandLeft && x <= v.bandRight; };
  auto inNew = [&](int x) { return hasBand && x >= left && x <= right; };
  // The scan covers the union of old and new bands; when one of them is empty the other's ends are
  // used.
  const int from = std::min(hadBand ? v.bandLeft : left, hasBand ? left : v.bandLeft);
  const int to = std::max(hadBand ? v.bandRight : right, hasBand ? right : v.bandRight);
  // Runs of columns that are in one band but not the other are inverted.
  int runStart = -1;
  // The scan runs one past `to` so a run that reaches `to` is still closed and inverted.
  for (int x = from; x <= to + 1; ++x) {
    const bool toggles = x <= to && inOld(x) != inNew(x);
    if (toggles && runStart < 0) runStart = x;
    if (!toggles && runStart >= 0) {
      invertColumns(dc, runStart, x - 1);
      runStart = -1;
    }
  }
  v.bandLeft = left;
  v.bandRight = right;
}

void drawColumn(HDC dc, int column) {
  const EditViewState& v = editView();
  // Columns past the drawn width or the filled peak entries are skipped.
  if (column < 0 || column >= drawnColumns() || column >= v.peakEntries || !v.peakTable) return;
  const auto* table = static_cast<const PeakEntry*>(GlobalLock(v.peakTable));
  if (!table) return;
  // The entry is copied so the table can be unlocked before drawing.
  const PeakEntry peak = table[column];
  GlobalUnlock(v.peakTable);
  const bool eightBit = currentFormat().wBitsPerSample == 8;
  const int upper = eightBit ? WaveY8(peak.max) : WaveY16(peak.max);
  const int lower = eightBit ? WaveY8(peak.min) : WaveY16(peak.min);
  const int x = column + kColumnX;
  const HGDIOBJ old = SelectObject(dc, v.bluePen);
  // A tall column gets blue one-pixel ends with white between them; a short one is a single blue
  // line, and when upper equals lower the end is moved down one because LineTo leaves out its last
  // point.
  if (lower - upper > 1) {
    verticalLine(dc, x, upper, upper + 1);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    verticalLine(dc, x, upper + 1, lower);
    SelectObject(dc, v.bluePen);
    verticalLine(dc, x, lower, lower + 1);
  } else {
    verticalLine(dc, x, upper, lower == upper ? lower + 1 : lower);
  }
  SelectObject(dc, old);
}

}  // namespace editview_detail

// Screen y grows downward, so the sign is flipped: 32767 lands kWaveSwing above kWaveMiddle and 0
// on it.
int WaveY16(int value) { return kWaveMiddle + (value * -kWaveSwing) / 32767; }
// Eight-bit samples are unsigned with silence at 128: 128 lands on kWaveMiddle and 255 kWaveSwing
// above it.
int WaveY8(int value) { return kWaveMiddle + ((128 - value) * kWaveSwing) / 127; }

// The background bitmap is copied over the whole of Pro before anything else is drawn.
void PaintEditPanel(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  EditViewState& v = editView();
  if (HDC source = CreateCompatibleDC(dc)) {
    const HGDIOBJ old = SelectObject(source, v.background);
    BitBlt(dc, 0, 0, kProPlace.width, kProPlace.height, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  // The background holds neither band nor line any more.
  v.bandLeft = 0;
  v.bandRight = -1;
  v.cursorColumn = -1;
  // Without a wave document or a scale only the background is shown.
  if (currentWave() && v.spp != 0) DrawWaveform(dc);
  EndPaint(window, &paint);
}

void DrawWaveform(HDC dc) {
  EditViewState& v = editView();
  const Document* doc = currentWave();
  if (!doc || v.spp < 1) return;
  const int columns = drawnColumns();
  for (int column = 0; column < columns; ++column) drawColumn(dc, column);
  const BandSpan band = selectionSpan(*doc);
  // The stored band is cleared first so setBand inverts the whole new band instead of toggling
  // against a band the background already covered.
  v.bandLeft = 0;
  v.bandRight = -1;
  setBand(dc, band.left, band.right);
  // While playing the position line is left to the playback code.
  if (!program().playing) DrawPlayCursor(dc, doc->position);
}

void DrawPlayCursor(HDC given, LONG position) {
  EditViewState& v = editView();
  ProDc dc(given);
  if (!dc) return;
  // The column is remembered so EraseCursorColumn can undo the line; a position outside the view
  // draws no line but still updates the readout.
  if (v.spp >= 1 && position >= v.start && position <= v.end) {
    v.cursorColumn = columnOf(position);
    const HGDIOBJ old = SelectObject(dc, v.redPen);
    verticalLine(dc, v.cursorColumn + kColumnX, kWaveTop, kWaveBottom);
    SelectObject(dc, old);
  }
  FillRect(dc, &kPositionReadout, viewGreyBrush());
  DrawPositionText(dc, position);
}

void EraseCursorColumn(HDC given, BOOL restoreBand) {
  EditViewState& v = editView();
  if (v.cursorColumn < 0) return;
  ProDc dc(given);
  if (!dc) return;
  const int x = v.cursorColumn + kColumnX;
  const HGDIOBJ old = SelectObject(dc, v.greyPen);
  verticalLine(dc, x, kWaveTop, kWaveBottom);
  SelectObject(dc, old);
  drawColumn(dc, v.cursorColumn);
  // The grey line and the redrawn column are not inverted, so a column inside the band is inverted
  // once more to match its neighbours.
  if (restoreBand && v.bandRight > kColumnX && x >= v.bandLeft && x <= v.bandRight) invertColumns(dc, x, x);
  v.cursorColumn = -1;
}

void DrawPositionText(HDC dc, LONG position) {
  // With no wave document the format is zeroed and the rate passed is 0.
  const DWORD rate = currentFormat().wf.nSamplesPerSec;
  const HGDIOBJ oldFont = SelectObject(dc, program().objects.helvFont);
  SetTextColor(dc, kViewBlue);
  SetBkColor(dc, kViewLightGrey);
  RECT area = kPositionReadout;
  DrawText(dc, FormatSamplePosition(position, rate), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
}

}  // namespace wavedeck
