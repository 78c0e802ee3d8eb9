// INSTALL's resources: the six dialog templates (font Arial 8), icon 118 (a box with an arrow
// on a grey tile) and the bitmap TARVO_LOGO (an abstract mark), the pictures drawn by code.
#include "install/shell/shell.h"

#include "platform/gdi/dib.h"
#include "platform/gdi/surface.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"

#include <cmath>

namespace install::shell {

namespace {

using px::DialogDescription;
using px::DialogItemDescription;
using px::NameOrOrdinal;
using px::gdi::Pixel;
using px::gdi::Surface;

// Builds, once, the installer's resource table: six dialog templates put together from small item
// helpers, plus an icon and a logo bitmap painted pixel by pixel into 32 x 32 surfaces and packed
// into resource bytes. Every dialog but the About box shares one caption style and 8-point Arial,
// and the four later dialogs get a common footer of help line, frame, colour strip and logo below
// their own items. Hidden statics only reserve rectangles whose ids other code looks up to draw
// on, such as the picture area and the colour strip.
constexpr Pixel kBlack = 0x000000;
constexpr Pixel kDarkGrey = 0x808080;
constexpr Pixel kLightGrey = 0xC0C0C0;
constexpr Pixel kWhite = 0xFFFFFF;
constexpr Pixel kRed = 0xFF0000;
constexpr Pixel kYellow = 0xFFFF00;
constexpr Pixel kBlue = 0x0000FF;
constexpr Pixel kBrown = 0x808000;

constexpr char kCaption[] = "Installation - tarvo\xB7win";
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Without WS_VISIBLE: such a static is never drawn by itself and serves only as a rectangle the
// dialog's own paint code fills.
constexpr DWORD kHidden = WS_CHILD;
// Id of items no code addresses by a name of their own; the start dialog's top frame is looked up
// by this same value.
constexpr WORD kNoId = 0xFFFF;

// Sizes are in dialog units; the window stays hidden at creation unless `visible`, which only the
// start dialog sets.
DialogDescription Dialog(short cx, short cy, const char* caption, bool visible = false) {
  DialogDescription d;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | (visible ? WS_VISIBLE : 0);
  d.cx = cx;
  d.cy = cy;
  d.caption = caption;
  d.pointSize = 8;
  d.faceName = "Arial";
  return d;
}

DialogItemDescription Button(short x, short y, short cx, WORD id, const char* text, bool is_default = false) {
  // Every button is 14 units high; is_default makes it the one Enter presses.
  return {x, y, cx, 14, id, kChild | WS_TABSTOP | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), "Button", text};
}

DialogItemDescription Label(short x, short y, short cx, short cy, WORD id, const char* text, DWORD style = SS_LEFT) {
  return {x, y, cx, cy, id, kChild | style, "Static", text};
}

DialogItemDescription HiddenStatic(short x, short y, short cx, short cy, WORD id) {
  return {x, y, cx, cy, id, kHidden | SS_LEFT, "Static", ""};
}

// The help line and its frame, the colour strip and (optionally) the logo along the bottom of a
// dialog `cy` high.
void AddFooter(DialogDescription& d, WORD help_line, WORD help_frame, bool with_logo) {
  // Items are placed up from the bottom edge: with cy 130 the help line is at y 114, its frame
  // spans 108 to 130, the strip 94 to 108 and the logo 78 to 98.
  const short cy = d.cy;
  d.items.push_back(Label(8, static_cast<short>(cy - 16), 274, 10, help_line, " "));
  d.items.push_back(HiddenStatic(0, static_cast<short>(cy - 22), 290, 22, help_frame));
  d.items.push_back(HiddenStatic(0, static_cast<short>(cy - 36), 290, 14, kColorStrip));
  // The logo (32 x 32 pixels, centred in its static) fills the static's 20 units of height and
  // ends above the colour strip's bar, so it stays clear of the buttons above it even in the
  // low SOFTOPTIONS.
  if (with_logo) d.items.push_back(HiddenStatic(258, static_cast<short>(cy - 52), 26, 20, kLogo));
}

DialogDescription LanguageTemplate() {
  // Created visible, 290 x 190; the picture area of 180 x 124 is where DrawPicture centres the
  // script's bitmap.
  DialogDescription d = Dialog(290, 190, kCaption, true);
  d.items = {
      Button(196, 100, 88, kInstallButton, "&Install...", true),
      {196, 82, 88, 70, kLanguageCombo, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, "ComboBox", ""},
      Button(196, 136, 88, kStartCancel, "&Cancel"),
      Label(196, 72, 88, 9, kLanguageLabel, "Language selection"),
      Button(196, 118, 88, kUninstallButton, "&Uninstall..."),
      Label(6, 8, 278, 10, kTitleLine, "", SS_CENTER),
      Label(8, 174, 274, 10, kStartHelpLine, " "),
      {244, 28, 40, 36, kLogoButton, kChild | BS_OWNERDRAW, "Button", ""},
      HiddenStatic(8, 28, 180, 124, kPictureArea),
      HiddenStatic(0, 168, 290, 22, kStartHelpFrame),
      HiddenStatic(0, 152, 290, 14, kColorStrip),
      HiddenStatic(0, 0, 290, 24, kNoId),
  };
  return d;
}

DialogDescription SelectTemplate() {
  DialogDescription d = Dialog(290, 130, kCaption);
  // LBS_MULTIPLESEL lets each click toggle a row, and LBS_NOTIFY sends the changes
  // SoftSelectDlgProc uses to recompute the size; without LBS_SORT, row i stays package i.
  d.items = {
      Label(8, 6, 198, 9, kSelectText, "Select software packages..."),
      Button(214, 18, 68, kSelectOk, "&Ok", true),
      Button(214, 36, 68, kSelectOptions, "&Options..."),
      Button(214, 54, 68, kSelectCancel, "&Cancel"),
      {8, 17, 198, 50, kPackageList, kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_MULTIPLESEL | LBS_NOTIFY, "ListBox", ""},
      Label(8, 72, 198, 9, kSizeText, ""),
  };
  AddFooter(d, kSelectHelpLine, kSelectHelpFrame, true);
  return d;
}

DialogDescription OptionsTemplate() {
  DialogDescription d = Dialog(290, 94, "Enter the directories ...");
  // ES_UPPERCASE turns typed paths into capitals.
  d.items = {
      Button(214, 8, 68, kOptionsOk, "OK", true),
      Button(214, 26, 68, kOptionsCancel, "&Cancel"),
      {40, 8, 166, 60, kOptionList, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, "ComboBox", ""},
      {40, 28, 166, 12, kOptionPath, kChild | WS_TABSTOP | WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL, "Edit", ""},
      Label(8, 10, 30, 9, kOptionsCopy, "Copy"),
      Label(8, 30, 30, 9, kOptionsTo, "to"),
  };
  AddFooter(d, kOptionsHelpLine, kOptionsHelpFrame, true);
  return d;
}

DialogDescription DiskTemplate() {
  DialogDescription d = Dialog(290, 110, "Change disk ...");
  // The SS_ICON static names its icon by the ordinal kIconId instead of text.
  d.items = {
      Button(214, 8, 68, kDiskOk, "&OK", true),
      Button(214, 26, 68, kDiskCancel, "&Cancel"),
      {8, 8, 20, 20, kDiskIcon, kChild | SS_ICON, "Static", NameOrOrdinal::fromOrdinal(kIconId)},
      {40, 52, 166, 12, kDiskPath, kChild | WS_TABSTOP | WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL, "Edit", ""},
      Label(40, 42, 166, 9, kDiskPathLabel, "Source path"),
      Label(40, 8, 166, 32, kDiskLabel, ""),
  };
  AddFooter(d, kDiskHelpLine, kDiskHelpFrame, true);
  return d;
}

DialogDescription ProgressTemplate() {
  DialogDescription d = Dialog(290, 82, kCaption);
  d.items = {
      Button(214, 8, 68, kProgressCancel, "&Cancel"),
      HiddenStatic(30, 28, 198, 10, kProgressBar),
      Label(8, 10, 198, 9, kProgressText, "Please wait, installing files ..."),
      Label(8, 29, 20, 9, kProgressZero, "0 %"),
      Label(232, 29, 24, 9, kProgressFull, "100 %"),
  };
  AddFooter(d, kProgressHelpLine, kProgressHelpFrame, true);
  return d;
}

DialogDescription AboutTemplate() {
  DialogDescription d;
  // No caption or system menu, so the box has no close box; AboutDlgProc ends it on OK or IDOK.
  d.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
  d.cx = 182;
  d.cy = 74;
  d.pointSize = 8;
  d.faceName = "Arial";
  d.items = {
      Button(66, 54, 50, kAboutOk, "&OK", true),
      Label(40, 8, 136, 9, kAboutTitle, "tarvo Installation"),
      Label(40, 19, 136, 9, kAboutVersion, "Version 1.20"),
      Label(40, 32, 136, 9, kAboutMaker, "tarvo AG"),
      Label(40, 41, 136, 9, kNoId, "PX-4100 sound system"),
      {8, 8, 20, 20, kAboutIcon, kChild | SS_ICON, "Static", NameOrOrdinal::fromOrdinal(kIconId)},
  };
  return d;
}

// Right and bottom are exclusive: Fill(s, 6, 16, 26, 17, c) sets one row of 20 pixels.
void Fill(Surface& s, int left, int top, int right, int bottom, Pixel colour) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) s.set(x, y, colour);
}

// corner() gives how far a coordinate lies inside the 4-pixel margin at either end; a pixel is
// inside when that offset falls within radius 4. (0,0) gives 4,4 and 32 > 16, outside; (1,2) gives
// 3,2 and 13, inside; (0,10) gives 16, inside, so only the four corners are cut.
bool InsideRoundedTile(int x, int y) {
  const auto corner = [](int a) { return a < 4 ? 4 - a : (a > 27 ? a - 27 : 0); };
  const int dx = corner(x), dy = corner(y);
  return dx * dx + dy * dy <= 16;
}

// A brown box on a grey tile, a blue arrow pointing into it.
Surface IconPicture() {
  // Starts all black; the tile paints grey, leaving the cut corners black, which the AND mask
  // makes transparent.
  Surface s(32, 32, false, kBlack);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (InsideRoundedTile(x, y)) s.set(x, y, kLightGrey);
  // A 20 x 12 box spanning x 6 to 25 and y 16 to 27, its one-pixel black outline drawn over the
  // fill.
  Fill(s, 6, 16, 26, 28, kBrown);
  Fill(s, 6, 16, 26, 17, kBlack);
  Fill(s, 6, 27, 26, 28, kBlack);
  Fill(s, 6, 16, 7, 28, kBlack);
  Fill(s, 25, 16, 26, 28, kBlack);
  Fill(s, 14, 3, 18, 12, kBlue);
  // The head narrows by one pixel on each side per row: row 0 covers x 10 to 21 at y 11, row 5
  // covers x 15 to 16 at y 16, over the box's top edge.
  for (int row = 0; row < 6; ++row) Fill(s, 10 + row, 11 + row, 22 - row, 12 + row, kBlue);
  return s;
}

// The tarvo mark: a red disc with a yellow ring and a white bar across it.
Surface LogoPicture() {
  Surface s(32, 32, false, kLightGrey);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Pixel centres are measured from (16,16): up to 12.5 gives the inner disc, 12.5 to 15 the
      // ring, and beyond 15 the grey background stays.
      const double d = std::hypot(x + 0.5 - 16.0, y + 0.5 - 16.0);
      if (d > 15.0) continue;
      s.set(x, y, d > 12.5 ? kYellow : kRed);
    }
  }
  // A 16 x 4 horizontal bar and a 4 x 16 vertical bar cross at the centre; the dark one-pixel
  // column at x 8 shades the horizontal bar's left end.
  Fill(s, 8, 14, 24, 18, kWhite);
  Fill(s, 14, 8, 18, 24, kWhite);
  Fill(s, 8, 14, 9, 18, kDarkGrey);
  return s;
}

// The icon's colour rows, then its AND mask: clear outside the rounded tile.
std::vector<BYTE> IconResource() {
  // The predicate is true outside the tile, so those pixels get set AND-mask bits and show what
  // lies behind the icon.
  return px::gdi::writePackedIcon(IconPicture(), [](int x, int y) { return !InsideRoundedTile(x, y); });
}

}  // namespace

std::shared_ptr<const px::ResourceTable> installResources() {
  // Built on the first call by a static initialiser; every caller gets the same table after that.
  static const std::shared_ptr<const px::ResourceTable> table = [] {
    auto built = std::make_shared<px::ResourceTable>();
    built->addDialog(kLanguageDialog, LanguageTemplate());
    built->addDialog(kSelectDialog, SelectTemplate());
    built->addDialog(kOptionsDialog, OptionsTemplate());
    built->addDialog(kDiskDialog, DiskTemplate());
    built->addDialog(kProgressDialog, ProgressTemplate());
    built->addDialog("ABOUTBOX", AboutTemplate());
    built->addIcon(kIconId, [] { return IconResource(); });
    built->addBitmap(kLogoBitmap, [] { return px::gdi::writePackedDib(LogoPicture(), 4); });
    return built;
  }();
  return table;
}

}  // namespace install::shell
