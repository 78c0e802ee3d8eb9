// libFuzzer entry: any bytes as a skin bitmap file. Reading must refuse it or give a packed DIB
// whose bitmap can be made without reading past the block.
#include "rack/dib/dibfile.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rack::MemorySource source(std::span<const std::uint8_t>(data, size));
  const HGLOBAL dib = rack::ReadPackedDib(source);
  if (!dib) return 0;
  const HBITMAP bitmap = rack::BitmapFromDib(dib, 0);
  if (bitmap) DeleteObject(bitmap);
  GlobalFree(dib);
  return 0;
}
