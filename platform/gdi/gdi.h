// The Win16 GDI calls the programs make. Coordinates are logical units of the DC; results,
// packing and failure values are Win16's (0/FALSE/NULL for a bad handle, never a crash).
#pragma once

#include "platform/gdi/gdi_types.h"

// Device contexts.
HDC CreateCompatibleDC(HDC hdc);
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
// An information context answers queries such as GetDeviceCaps and GetTextMetrics but is not meant
// to be drawn on.
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
BOOL DeleteDC(HDC hdc);
// SaveDC returns the index of the saved state. In Win16, RestoreDC with -1 restores the most
// recent save.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int savedDc);
int GetDeviceCaps(HDC hdc, int index);

// Objects.
HGDIOBJ GetStockObject(int object);
// Returns the object of the same kind that was selected before, which the caller selects back
// before deleting its own.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// Copies at most bufferBytes of the object's record (for example BITMAP, LOGPEN, LOGBRUSH or
// LOGFONT) and returns the number of bytes copied.
int GetObject(HGDIOBJ object, int bufferBytes, void* buffer);
BOOL UnrealizeObject(HGDIOBJ object);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC hdc);

// Bitmaps and DIBs.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Rows are in the bitmap's own layout, each padded to an even number of bytes as bmWidthBytes
// gives it.
LONG GetBitmapBits(HBITMAP bitmap, LONG bufferBytes, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD bufferBytes, const void* bits);
// The bits and info are read only when init is CBM_INIT; otherwise only the header's size and
// format are used.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// With bits null, only the header and colour table of info are filled in. The return value is the
// number of scan lines handled.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
              UINT usage);
// startScan and scanLines choose a band of the DIB's scan lines, so a large image can be sent in
// pieces.
int SetDIBitsToDevice(HDC hdc, int destX, int destY, int width, int height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC hdc, int destX, int destY, int destWidth, int destHeight, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// Brushes and pens.
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
// The previous origin comes back packed, with x in the low word and y in the high word.
DWORD SetBrushOrg(HDC hdc, int x, int y);
DWORD GetBrushOrg(HDC hdc);

// Regions and clipping.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
// The destination may be one of the sources. The result is NULLREGION, SIMPLEREGION or
// COMPLEXREGION, or ERROR on failure.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
void SetRectRgn(HRGN region, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
int GetRgnBox(HRGN region, RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC hdc, HRGN region);
BOOL InvertRgn(HDC hdc, HRGN region);
// width and height are the thickness of the vertical and horizontal strokes of the frame.
BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height);
int SelectClipRgn(HDC hdc, HRGN region);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
int GetClipBox(HDC hdc, RECT* rect);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

// Attributes and mapping.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int SetStretchBltMode(HDC hdc, int mode);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
// These setters return the previous value packed, with x in the low word and y in the high word.
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD GetWindowOrg(HDC hdc);
DWORD SetWindowExt(HDC hdc, int x, int y);
DWORD SetViewportOrg(HDC hdc, int x, int y);
DWORD GetViewportOrg(HDC hdc);
DWORD SetViewportExt(HDC hdc, int x, int y);
DWORD GetDCOrg(HDC hdc);
// The points are converted in place.
BOOL DPtoLP(HDC hdc, POINT* points, int count);
BOOL LPtoDP(HDC hdc, POINT* points, int count);
COLORREF GetNearestColor(HDC hdc, COLORREF color);

// Drawing.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
// The old current position comes back packed, with x in the low word and y in the high word.
DWORD MoveTo(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
DWORD GetCurrentPosition(HDC hdc);
// Draws up to, but not including, the end point and then makes that point the current position.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// Parts of the ellipse in the box, counterclockwise from the radial through the start point
// to the radial through the end point.
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// Chord joins the arc's ends with a straight line, and Pie joins them to the centre; both take the
// same start and end radials as Arc.
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// Fills from left and top up to, but not including, right and bottom.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC hdc, const RECT* rect);
void DrawFocusRect(HDC hdc, const RECT* rect);
// Combines only the brush and the destination; the raster operation's source bits play no part.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);

// Icons.
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPerPixel, const void* andBits,
                 const void* xorBits);
BOOL DestroyIcon(HICON icon);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

// Fonts and text.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* logfont);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
int GetTextFace(HDC hdc, int bufferBytes, LPSTR face);
// The width comes back in the low word and the height in the high word.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size);
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
// When dx is given, it holds the advance of each character in place of the font's own widths.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx);
// The result is the height of the text drawn. With DT_CALCRECT, nothing is drawn and rect is
// resized to fit the text.
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);
