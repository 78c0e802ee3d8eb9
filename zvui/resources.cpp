/*
 * Builds the resource table that the library module carries. It holds the string table with the
 * font name and the seven button captions, one bitmap for each shared bitmap, and the message
 * box's dialog template. makeResources runs the three builders in turn.
 */
#include "zvui/resources.h"

#include "zvui/bitmap_art.h"
#include "zvui/message_box.h"
#include "zvui/shared_objects.h"

#include "platform/kernel/dialogtemplate.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"

namespace zvui {

void addStrings(px::ResourceTable& table) {
  // Strings 7001 to 7007 must stay in the order kAbort to kNo, because loadButtonCaptions loads
  // them by offset from 7001.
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
  // Each bitmap is added under its name together with a routine that builds it from
  // bitmapResource.
  for (const SharedBitmap& bitmap : kSharedBitmaps)
    table.addBitmap(bitmap.name, [name = bitmap.name] { return bitmapResource(name); });
}

// The message box's dialog, laid out full size; the layout shrinks it round its texts.
void addMessageBoxDialog(px::ResourceTable& table) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  px::DialogDescription d;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  d.x = 85;
  d.y = 62;
  d.cx = 240;
  d.cy = 169;
  // These positions set what layOut measures: button size and gap, the origin, and the text
  // placeholder's right edge.
  d.items = {
      {6, 6, 228, 157, kGroupId, kChild, "ZV_Group", ""},
      {12, 12, 34, 34, kIconPlaceId, kChild, "Static", ""},
      {55, 12, 170, 34, kTextPlaceId, kChild, "Static", ""},
      {12, 138, 40, 14, kFirstButtonId, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, "Button", "OK"},
      {62, 138, 40, 14, kFirstButtonId + 1, kChild | WS_TABSTOP | BS_PUSHBUTTON, "Button", "Cancel"},
      {112, 138, 40, 14, kFirstButtonId + 2, kChild | WS_TABSTOP | BS_PUSHBUTTON, "Button", "Ignore"},
  };
  table.addDialog("ZKERRMSGDLG", d);
}

std::shared_ptr<const px::ResourceTable> makeResources() {
  auto table = std::make_shared<px::ResourceTable>();
  addStrings(*table);
  addBitmaps(*table);
  addMessageBoxDialog(*table);
  return table;
}

}  // namespace zvui
