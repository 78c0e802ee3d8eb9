// The view's three readouts: the selection ("ProSel"), the name and length ("ProInfo") and
// the time ruler under the waveform ("ProHInd"), all in the current time format.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/editview/view_internal.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/timeformat/time_format.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/strings.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace wavedeck {

using namespace editview_detail;

namespace {

constexpr UINT kIdsNoSelection = 1050;
constexpr int kInfoPadding = 8;
// Tick lines drawn evenly across the ruler.
constexpr int kRulerTicks = 7;
constexpr int kRulerLabelTop = 4;
constexpr int kRulerLabelBottom = 12;
constexpr int kRulerMiddleX = 162;
constexpr int kRulerEndSpan = 316;

// Every position is formatted with the current format's sample rate.
std::string positionText(LONG position) { return FormatSamplePosition(position, currentFormat().wf.nSamplesPerSec); }

std::string documentName() {
  char title[DOCUMENT_PATH_CHARS] = {};
  GetDocumentTitle(currentDocumentIndex(), title, sizeof title);
  return title;
}

void drawReadoutText(HDC dc, const std::string& text, RECT area, UINT alignment) {
  DrawText(dc, text.c_str(), -1, &area, alignment | DT_VCENTER | DT_SINGLELINE);
}

// The readout's content: "No Selection", or start, length and end in fields from the right.
void paintSelection(HDC dc, RECT client) {
  // Erased grey first, so without a wave document the readout is left blank.
  FillRect(dc, &client, viewGreyBrush());
  const Document* doc = currentWave();
  if (!doc) return;
  const HGDIOBJ oldFont = SelectObject(dc, program().objects.helvFont);
  SetBkColor(dc, kViewLightGrey);
  if (doc->selStart == -1) {
    SetTextColor(dc, kViewBlue);
    drawReadoutText(dc, RecorderString(kIdsNoSelection), client, DT_CENTER);
  } else {
    // The three fields share the readout's width when the format's field is wider than a third.
    const int width = std::min<int>(ReadoutFieldWidth(dc, currentFrames()), (client.right - client.left) / 3);
    // Fields are drawn from the right: end, then length in blue, then start. labs keeps the length
    // positive while a drag has the ends reversed.
    const LONG values[3] = {doc->selEnd, static_cast<LONG>(std::labs(doc->selEnd - doc->selStart)), doc->selStart};
    const COLORREF colours[3] = {kViewBlack, kViewBlue, kViewBlack};
    for (int field = 0; field < 3; ++field) {
      // For example, right 300 and width 90 give field 0 at 210..300, field 1 at 120..210 and
      // field 2 at 30..120.
      const RECT area = {client.right - (field + 1) * width, client.top, client.right - field * width, client.bottom};
      SetTextColor(dc, colours[field]);
      drawReadoutText(dc, positionText(values[field]), area, DT_RIGHT);
    }
  }
  SelectObject(dc, oldFont);
}

void paintSelectionNow() {
  const EditViewState& v = editView();
  // Paints through a client DC right away instead of waiting for WM_PAINT. Nothing happens without
  // the window or a document.
  if (!v.selection || !currentDocument()) return;
  ClientDc dc(v.selection);
  RECT client;
  GetClientRect(v.selection, &client);
  paintSelection(dc, client);
}

// The name and the length as the field shows them; the field is sized to this text, so that
// it shows whole in every time format.
std::string infoText(const Document& doc) {
  return lowerCased(documentName()) + "  " + positionText(static_cast<LONG>(WaveBufferFrames(doc.buffer)));
}

// Sizes the field to its text; answers whether its width changed.
bool resizeInfo() {
  EditViewState& v = editView();
  const Document* doc = currentDocument();
  if (!v.info || !doc) return false;
  const std::string text = infoText(*doc);
  int width = 0;
  {
    ClientDc dc(v.info);
    const HGDIOBJ oldFont = SelectObject(dc, program().objects.helvFont);
    SIZE extent{};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, oldFont);
    width = extent.cx + kInfoPadding;
  }
  RECT old;
  GetWindowRect(v.info, &old);
  const int oldWidth = old.right - old.left;
  // An unchanged width moves nothing and answers false.
  if (width == oldWidth) return false;
  // Moved without a repaint; the left edge and height stay those of kProInfoPlace.
  MoveWindow(v.info, kProInfoPlace.x, kProInfoPlace.y, width, kProInfoPlace.height, FALSE);
  // When the field shrinks, the strip of Pro it no longer covers is filled grey so the old text
  // does not stay visible.
  if (width < oldWidth && v.pro) {
    ClientDc dc(v.pro);
    const RECT uncovered = {kProInfoPlace.x + width, kProInfoPlace.y, kProInfoPlace.x + oldWidth,
                            kProInfoPlace.y + kProInfoPlace.height};
    FillRect(dc, &uncovered, viewGreyBrush());
  }
  return true;
}

void paintInfo(HWND window) {
  // A field that grows is painted whole, not only the part that was there before.
  if (currentDocument() && resizeInfo()) InvalidateRect(window, nullptr, FALSE);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  if (const Document* doc = currentDocument()) {
    RECT client;
    GetClientRect(window, &client);
    // The pattern brush fills the field, and the text is drawn transparently over it.
    FillRect(dc, &client, program().objects.patternBrush);
    const std::string text = infoText(*doc);
    const HGDIOBJ oldFont = SelectObject(dc, program().objects.helvFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kViewBlack);
    drawReadoutText(dc, text, client, DT_CENTER);
    SelectObject(dc, oldFont);
  }
  EndPaint(window, &paint);
}

void paintReadout(HWND window, void (*draw)(HDC dc, RECT client)) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  draw(dc, client);
  EndPaint(window, &paint);
}

}  // namespace

namespace editview_detail {

void redrawSelectionReadout() { paintSelectionNow(); }

}  // namespace editview_detail

// Both entry points paint the same way. The readout picks No Selection from selStart, so the
// caller must have cleared the selection first.
void DrawSelectionText() { paintSelectionNow(); }
void DrawNoSelection() { paintSelectionNow(); }

// Only resizes the field; the text is painted by its own WM_PAINT.
void UpdateInfoWindow() { resizeInfo(); }

void DrawTimeRuler(HDC dc) {
  const EditViewState& v = editView();
  // Used when there is no ruler window.
  RECT client = {0, 0, kProHIndPlace.width, kProHIndPlace.height};
  if (v.ruler) GetClientRect(v.ruler, &client);
  const int width = client.right - client.left;
  FillRect(dc, &client, viewGreyBrush());
  const HGDIOBJ oldPen = SelectObject(dc, v.redPen);
  MoveTo(dc, 1, 0);
  LineTo(dc, width, 0);
  // For example, width 319 gives step 53, so ticks fall at x 1, 54 and on up to 319.
  const int step = (width - 1) / (kRulerTicks - 1);
  for (int k = 0; k < kRulerTicks; ++k) {
    MoveTo(dc, 1 + k * step, 1);
    LineTo(dc, 1 + k * step, 4);
  }
  SelectObject(dc, oldPen);
  // The frame and ticks are drawn even without a wave document; the labels only with one.
  if (!currentWave()) return;
  const HGDIOBJ oldFont = SelectObject(dc, program().objects.smallFont);
  SetTextColor(dc, kViewRed);
  SetBkColor(dc, kViewLightGrey);
  const LONG last = v.end - v.start + 1 < kViewColumns ? kRulerEndSpan : v.end;
  const std::string first = positionText(v.start);
  const std::string middle = positionText((last + v.start) / 2);
  const std::string end = positionText(last);
  drawReadoutText(dc, first, RECT{2, kRulerLabelTop, width, kRulerLabelBottom}, DT_LEFT);
  SIZE extent{};
  GetTextExtentPoint(dc, middle.c_str(), static_cast<int>(middle.size()), &extent);
  // The box spans the text's width on each side of kRulerMiddleX, so the label centres there.
  drawReadoutText(dc, middle, RECT{kRulerMiddleX - extent.cx, kRulerLabelTop, kRulerMiddleX + extent.cx, kRulerLabelBottom},
         DT_CENTER);
  GetTextExtentPoint(dc, end.c_str(), static_cast<int>(end.size()), &extent);
  // The box ends at kRulerEndSpan and is four pixels wider than the text.
  drawReadoutText(dc, end, RECT{kRulerEndSpan - 4 - extent.cx, kRulerLabelTop, kRulerEndSpan, kRulerLabelBottom}, DT_CENTER);
  SelectObject(dc, oldFont);
}

LRESULT OnProSelMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  paintReadout(hwnd, paintSelection);
  return 0;
}

LRESULT OnProInfoMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  paintInfo(hwnd);
  return 0;
}

LRESULT OnProHIndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  // A lambda with no capture converts to the function pointer, and the client rectangle is dropped
  // because DrawTimeRuler reads the ruler's own.
  paintReadout(hwnd, [](HDC dc, RECT) { DrawTimeRuler(dc); });
  return 0;
}

}  // namespace wavedeck
