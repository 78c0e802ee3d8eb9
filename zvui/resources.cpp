#include "zvui/resources.h"

#include "zvui/bitmap_art.h"
#include "zvui/shared_objects.h"

namespace zvui {

void addStrings(px::ResourceTable& table) {
  table.addStrings({
      {500, "Helv"},
      {7001, "&Abort"},
      {7002, "&Retry"},
      {7003, "&Ignore"},
      {7004, "OK"},
      {7005, "Cancel"},
      {7006, "&Yes"},
      {7007, "&No"},
  });
}

void addBitmaps(px::ResourceTable& table) {
  for (const SharedBitmap& bitmap : kSharedBitmaps) table.addBitmap(bitmap.name, bitmapResource(bitmap.name));
}

std::shared_ptr<const px::ResourceTable> makeResources() {
  auto table = std::make_shared<px::ResourceTable>();
  addStrings(*table);
  addBitmaps(*table);
  return table;
}

}  // namespace zvui
