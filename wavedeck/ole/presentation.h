// The forms in which the recorder hands a recording to other programs as an OLE 1 object,
// through the clipboard and through the OLE library: the Native data (a version byte and a
// RIFF WAVE image), the OwnerLink and ObjectLink strings, and the object's picture as a
// metafile picture and as the bitmap "OLEBitmap". Native data a client sends back is read
// here too.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/wave.h"
#include "platform/kernel/resources.h"

#include <cstdint>
#include <vector>

namespace wavedeck {

inline constexpr UINT AREA_OLE_DATA = 6101;
inline constexpr UINT AREA_OLE_SERVER = 6106;

inline constexpr UINT IDS_CANNOT_CREATE_EMBEDDED = 2041;  // "Cannot create embedded data."
inline constexpr UINT IDS_EMBEDDED_TOO_NEW = 2042;        // "Embedded data is not supported! ..."
inline constexpr UINT IDS_CONTACT_DEALER = 2043;          // "Please contact your dealer ..."
inline constexpr UINT IDS_CANNOT_GET_EMBEDDED = 2044;     // "Cannot get embedded data. ..."

inline constexpr char kOleBitmapName[] = "OLEBitmap";
inline constexpr int kOleBitmapSide = 32;

// Native data of the buffer: version byte 1, the RIFF image, 84 unused bytes (n + 129 bytes in
// all, n the sample bytes) in a shareable block; 0 after a failure.
HGLOBAL BuildNativeData(UINT buffer);
// Reads Native data of `size` bytes: the format and the frame count (cut to the bytes
// present) out, and the offset of the first sample byte counting the version byte; 0 after a
// box.
DWORD ParseNativeData(char* data, DWORD size, PCMWAVEFORMAT* format, DWORD* frames);
// class NUL document NUL item NUL NUL in a shareable block; 0 when a name is missing or
// memory runs out.
HGLOBAL BuildLinkData(LPCSTR documentName, LPCSTR itemName);
// A METAFILEPICT block (MM_ANISOTROPIC, the 32 x 32 picture's extents in HIMETRIC units) whose
// metafile blits "OLEBitmap"; 0 after a failure.
HGLOBAL BuildMetafilePict();
// Converts a point from device units to HIMETRIC units on a DC of the window.
void DeviceToHimetric(HWND window, POINT* point);

// --- Onto the open clipboard (1 when set) ---
// The Native data of the clipboard buffer (the frames Copy kept).
BOOL SetNativeClipboard();
// The link data with the item "first last": OwnerLink when `owner`, else ObjectLink.
BOOL SetLinkClipboard(BOOL owner, LPCSTR documentName, LONG first, LONG last);
BOOL SetMetafileClipboard();
BOOL SetBitmapClipboard();

// The bitmap resource "OLEBitmap": 32 x 32 pixels in at most 16 colours, drawn by code.
std::vector<BYTE> oleBitmapResource();
void addOleBitmap(px::ResourceTable& table);

}  // namespace wavedeck
