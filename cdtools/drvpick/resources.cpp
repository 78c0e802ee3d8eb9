// DRVPICK's resources: dialog 102, icon 128 and bitmap 130, the pictures drawn by code in the
// 16 VGA colours: a CD-ROM disc for the icon, a CD-ROM drive's front for the dialog.
#include "cdtools/drvpick/drvpick.h"

#include "platform/gdi/dib.h"
#include "platform/gdi/surface.h"
#include "platform/user/controls/controls.h"

#include <cmath>

namespace drvpick {

namespace {

using px::gdi::Pixel;
using px::gdi::Surface;

constexpr Pixel kBlack = 0x000000;
constexpr Pixel kDarkGrey = 0x808080;
constexpr Pixel kLightGrey = 0xC0C0C0;
constexpr Pixel kWhite = 0xFFFFFF;
constexpr Pixel kCyan = 0x00FFFF;
constexpr Pixel kBlue = 0x0000FF;
constexpr Pixel kGreen = 0x00FF00;


void fill(Surface& s, int left, int top, int right, int bottom, Pixel colour) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) s.set(x, y, colour);
}

// A disc: rings of silver, a blue shimmer band and the hole in the middle.
void drawDisc(Surface& s, double cx, double cy, double radius) {
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d > radius) continue;
      Pixel colour = kLightGrey;
      if (d > radius - 1.0) colour = kDarkGrey;
      else if (d < radius * 0.15) continue;             // the hole
      else if (d < radius * 0.3) colour = kWhite;
      else if (d > radius * 0.55 && d < radius * 0.7) colour = (x + y) % 2 ? kCyan : kBlue;
      s.set(x, y, colour);
    }
  }
}

Surface iconPicture() {
  Surface s(32, 32, false, kBlack);
  drawDisc(s, 16.0, 16.0, 15.5);
  return s;
}

// The drive's front: a grey bezel with a disc beside the tray slot, the busy lamp and the
// eject button.
Surface drivePicture() {
  Surface s(100, 30, false, kLightGrey);
  fill(s, 0, 0, 100, 1, kWhite);
  fill(s, 0, 0, 1, 30, kWhite);
  fill(s, 0, 29, 100, 30, kDarkGrey);
  fill(s, 99, 0, 100, 30, kDarkGrey);
  drawDisc(s, 16.0, 15.0, 12.5);
  fill(s, 34, 10, 92, 13, kBlack);          // the tray slot
  fill(s, 74, 20, 79, 23, kGreen);          // the busy lamp
  fill(s, 84, 19, 92, 24, kDarkGrey);       // the eject button
  return s;
}

// The icon's colour rows, then its AND mask: clear outside the disc and in its hole.
std::vector<std::uint8_t> iconResource() {
  return px::gdi::writePackedIcon(iconPicture(), [](int x, int y) {
    const double d = std::hypot(x + 0.5 - 16.0, y + 0.5 - 16.0);
    return d > 15.5 || d < 15.5 * 0.15;
  });
}

px::DialogDescription dialog102() {
  px::DialogDescription d;
  d.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  d.cx = 185;
  d.cy = 79;
  d.caption = "DOS-Konfiguration CD-ROM";
  d.pointSize = 8;
  d.faceName = "MS Sans Serif";
  const DWORD child = WS_CHILD | WS_VISIBLE;
  d.items = {
      {127, 8, 50, 14, IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, "Button", "OK"},
      {127, 24, 50, 14, IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, "Button", "Abbrechen"},
      {12, 15, 106, 57, IDC_CDTYPE, child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, "ComboBox", ""},
      {7, 4, 115, 34, IDC_TYPEGROUP, child | BS_GROUPBOX, "Button", "CD-ROM Typ:"},
      {110, 54, 67, 18, 0xFFFF, child | SS_BITMAP, "Static", px::NameOrOrdinal::fromOrdinal(IDB_CDROM)},
  };
  return d;
}

}  // namespace

std::shared_ptr<const px::ResourceTable> drvpickResources() {
  static const std::shared_ptr<const px::ResourceTable> table = [] {
    auto built = std::make_shared<px::ResourceTable>();
    built->addDialog(IDD_DRVPICK_DIALOG, dialog102());
    built->addIcon(IDR_MAINFRAME, [] { return iconResource(); });
    built->addBitmap(IDB_CDROM, [] { return px::gdi::writePackedDib(drivePicture(), 4); });
    return built;
  }();
  return table;
}

}  // namespace drvpick
