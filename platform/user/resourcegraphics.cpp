// Cursors, icons and bitmaps: the system's own (drawn by code) and those of a module's
// resources (packed DIBs; an icon image is its colour rows over its AND mask rows).
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/resources.h"
#include "platform/user/paint.h"
#include "platform/user/systemicons.h"
#include "platform/user/window.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace px::user {

namespace {

// A cursor holds only its name, which SetCursor writes to the event log; no cursor image is
// decoded.
struct CursorObject : HandleObject {
  std::string name;  // "#32512" for system cursors, else the resource name
};

// Per-machine caches of the system cursors and icons, keyed by resource id, so each id is made
// once per machine and every later load returns the same handle.
struct SystemGraphics {
  std::map<WORD, HCURSOR> cursors;
  std::map<WORD, HICON> icons;
};

// The bytes of the bitmap resource LoadBitmap decoded last, and its pixels.
struct LastDecodedBitmap {
  std::vector<BYTE> bytes;
  std::optional<gdi::Surface> decoded;
};

// An integer resource id becomes "#" followed by its decimal value, so id 100 gives "#100"; a null
// name gives an empty string.
std::string nameOf(LPCSTR name) {
  if (!name) return {};
  return IS_INTRESOURCE(name) ? "#" + std::to_string(RESOURCE_ID(name)) : std::string(name);
}

HCURSOR makeCursor(std::string name) {
  auto object = std::make_unique<CursorObject>();
  object->name = std::move(name);
  return px::handles().allocate(HandleType::Cursor, std::move(object));
}

// Both surfaces move into a new icon object, which the handle table then owns.
HICON makeIcon(gdi::Surface image, gdi::Surface mask) {
  auto icon = std::make_unique<gdi::IconObject>();
  icon->image = std::move(image);
  icon->andMask = std::move(mask);
  return px::handles().allocate(HandleType::Icon, std::move(icon));
}

// The image starts all black and the mask all white; paintSystemIcon turns the mask black wherever
// the shape covers.
HICON drawSystemIcon(WORD id) {
  gdi::Surface image(kSystemIconSize, kSystemIconSize, false, gdi::kBlackPixel);
  gdi::Surface mask(kSystemIconSize, kSystemIconSize, true, gdi::kWhitePixel);
  paintSystemIcon(id, image, mask);
  return makeIcon(std::move(image), std::move(mask));
}

HICON iconFromResource(std::span<const BYTE> bytes) {
  auto format = gdi::parseDibHeader(bytes);
  // The header's height counts the colour rows and the mask rows together, so it must be even: a
  // 32 x 64 header gives 32 colour rows followed by 32 one-bit mask rows.
  if (!format || format->height % 2 != 0 || format->width <= 0) return 0;
  gdi::DibFormat colour = *format;
  colour.height = format->height / 2;
  gdi::DibFormat andMask;
  andMask.width = format->width;
  andMask.height = colour.height;
  andMask.bitCount = 1;
  andMask.palette = {gdi::kBlackPixel, gdi::kWhitePixel};
  const std::size_t colourBytes = colour.rowsBytes();
  const std::size_t maskBytes = andMask.rowsBytes();
  // A resource too short to hold the header, the colour rows and the mask rows is rejected before
  // anything reads past its end.
  if (bytes.size() < format->headerBytes + colourBytes + maskBytes) return 0;
  const auto bits = bytes.subspan(format->headerBytes);
  gdi::Surface image = gdi::decodeDib(colour, bits.first(colourBytes));
  gdi::Surface maskColour = gdi::decodeDib(andMask, bits.subspan(colourBytes, maskBytes));
  gdi::Surface mask(maskColour.width(), maskColour.height(), true, gdi::kWhitePixel);
  // The decoded mask is rebuilt as a monochrome surface in which mask bits that decode to black
  // stay black and every other bit becomes white.
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) mask.set(x, y, maskColour.deviceColor(maskColour.at(x, y)) == gdi::kBlackPixel ? gdi::kBlackPixel : gdi::kWhitePixel);
  return makeIcon(std::move(image), std::move(mask));
}

}  // namespace

}  // namespace px::user

using namespace px;
using namespace px::user;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  // The "user.resource" failure point makes each of the resource loaders here return 0 before it
  // does any work.
  if (!name || px::failures().shouldFail("user.resource")) return 0;
  // Instance 0 asks for a system cursor, which can only be named by an integer id and is cached; a
  // module cursor only has to exist as RT_CURSOR, and each call makes a new handle.
  if (instance == 0) {
    if (!IS_INTRESOURCE(name)) return 0;
    HCURSOR& c = px::machine().state<SystemGraphics>().cursors[RESOURCE_ID(name)];
    if (!c) c = makeCursor(nameOf(name));
    return c;
  }
  if (!px::resourceBytes(instance, name, RT_CURSOR)) return 0;
  return makeCursor(nameOf(name));
}

HCURSOR SetCursor(HCURSOR cursor) {
  UserState& s = state();
  const HCURSOR old = s.currentCursor;
  // Setting the cursor that is already current returns early and writes nothing to the log.
  if (cursor == old) return old;
  s.currentCursor = cursor;
  auto* object = px::handles().get<CursorObject>(cursor, HandleType::Cursor);
  // A handle that is not found as a cursor is logged with an empty name.
  px::eventLog().add("cursor", {{"cursor", object ? object->name : std::string()}});
  return old;
}

HCURSOR GetCursor() { return state().currentCursor; }

// Show adds one and hide takes one away, and the new count is returned; it can go below zero, so
// two hides starting from 0 give -2.
int ShowCursor(BOOL show) { return show ? ++state().cursorShowCount : --state().cursorShowCount; }

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!name || px::failures().shouldFail("user.resource")) return 0;
  if (instance == 0) {
    if (!IS_INTRESOURCE(name)) return 0;
    HICON& icon = px::machine().state<SystemGraphics>().icons[RESOURCE_ID(name)];
    // A system icon is drawn the first time its id is asked for, and later calls return the same
    // handle.
    if (!icon) icon = drawSystemIcon(RESOURCE_ID(name));
    return icon;
  }
  auto bytes = px::resourceBytes(instance, name, RT_ICON);
  return bytes ? iconFromResource(*bytes) : 0;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  if (!name || px::failures().shouldFail("user.resource")) return 0;
  auto bytes = px::resourceBytes(instance, name, RT_BITMAP);
  if (!bytes) return 0;
  // A program that loads the same bitmap for every paint gets a copy of the pixels decoded the
  // last time; any other resource bytes are decoded and become the ones kept.
  LastDecodedBitmap& last = px::machine().state<LastDecodedBitmap>();
  // The bytes must match exactly; a new bitmap handle is made from the kept surface on each call.
  if (last.decoded && std::ranges::equal(last.bytes, *bytes)) return gdi::makeBitmap(*last.decoded);
  auto dib = gdi::parsePackedDib(*bytes);
  if (!dib) return 0;
  gdi::Surface decoded = gdi::decodeDib(dib->format, dib->bits);
  // The bytes and pixels are only kept after a successful parse, so a resource that fails to parse
  // leaves the previous cache in place.
  last.bytes.assign(bytes->begin(), bytes->end());
  last.decoded = decoded;
  return gdi::makeBitmap(std::move(decoded));
}
