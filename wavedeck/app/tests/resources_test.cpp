// The recorder's resources as a program loads them.
#include "app_fixture.h"

#include "wavedeck/app/resources.h"

#include "platform/kernel/accelerators.h"
#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/menutemplate.h"
#include "platform/kernel/resources.h"
#include "platform/user/menus/menus.h"
#include "platform/user/paint.h"

#include <algorithm>

namespace wavedeck::testing {
namespace {

// Each case pairs an id with its exact text, including doubled spaces, trailing tabs and spelling.
// EXPECT_EQ on std::string compares every byte, so any change to the table's spacing or wording
// fails here.
TEST(RecorderResources, TextsThatLookLikeSlipsAreKeptByteForByte) {
  const auto table = recorderResources();
  struct Case {
    WORD id;
    const char* text;
  };
  for (const Case& c : {Case{1019, "Mono\t"}, Case{1021, "%s kHz\t"}, Case{1034, "'%s' and '%s'  have been combined to create '%s'."},
                        Case{1043, "%s  %02d:%02d.%3d"}, Case{1053, "%s  %ld"}, Case{2012, "Failed to write block to device"},
                        Case{2026, "The sampling rate is out of range(5.125 kHZ to 48 kHZ)."},
                        Case{2062, "(%s) is not a wave files. Only wave file can be embedded."},
                        Case{1060, "Wave Files (*.wav)|*.WAV|All Files (*.*)|*.*|"}, Case{3000, "\tCtrl+Z"},
                        Case{3101, "&Undo Convert to"}, Case{3326, "&Redo Long Repeat"}, Case{3126, "&Undo Long Repeat"},
                        Case{2066, "This command supports only 8-bit and 16-bit mono or stereo PCM data."},
                        Case{2067, "This wave file is too large to open."},
                        Case{2068, "The data chunk of this wave file comes before its format chunk."}}) {
    const std::string* text = table->string(c.id);
    // ASSERT_NE ends the test before the null pointer is dereferenced, and streaming the id makes
    // the failure name the missing string.
    ASSERT_NE(text, nullptr) << c.id;
    EXPECT_EQ(*text, c.text) << c.id;
  }
  // These ids must have no entry at all: string() has to answer nullptr, not an empty text.
  for (WORD empty : {3106, 3113, 3206, 3213, 3226}) EXPECT_EQ(table->string(empty), nullptr) << empty;
}

TEST(RecorderResources, EveryMessageIdOfTheProgramHasItsText) {
  const auto table = recorderResources();
  // The list skips some ids, such as 1025 and 1038. Only the listed ids are required to exist;
  // whether the skipped ones exist is not checked.
  for (WORD id : {1001, 1014, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1026, 1027, 1028, 1029, 1030, 1031,
                  1032, 1033, 1034, 1035, 1036, 1037, 1039, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049,
                  1050, 1051, 1052, 1053, 1055, 1056, 1057, 1058, 1059, 1060, 1101, 1102, 1103, 1104, 1105, 1106, 1107,
                  1108, 1109, 1110, 1111, 1112, 1113, 1200, 1201, 1202, 1203, 1204, 1205, 1206, 1300, 1301, 1302, 1303,
                  1304, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2010, 2011, 2012, 2013, 2014, 2015, 2016, 2017,
                  2018, 2019, 2022, 2023, 2024, 2025, 2026, 2027, 2029, 2030, 2031, 2032, 2033, 2034, 2035, 2036, 2037,
                  2038, 2039, 2040, 2041, 2042, 2043, 2044, 2045, 2046, 2049, 2050, 2052, 2053, 2054, 2058, 2059, 2060,
                  2061, 2062, 2063, 2064, 2065, 2066, 2067, 2068, 2075})
    EXPECT_NE(table->string(id), nullptr) << id;
  // Every id in the run from 3101 to 3129 is required except 3106 and 3113, which the first test
  // requires to be absent.
  for (WORD id = 3101; id <= 3129; ++id) {
    if (id != 3106 && id != 3113) {
      EXPECT_NE(table->string(id), nullptr) << id;
    }
  }
}

TEST(RecorderResources, AcceleratorsMenusAndTemplatesParse) {
  const auto table = recorderResources();
  // find looks a resource up by its type and id; null means the table has no accelerator resource
  // under IDR_ACCELERATORS.
  const auto* accelBytes = table->find(px::ResourceType::Accelerator, IDR_ACCELERATORS);
  ASSERT_NE(accelBytes, nullptr);
  const auto accelerators = px::parseAcceleratorTable(*accelBytes);
  // The parse result is checked before it is used, so a malformed table fails the assertion
  // instead of being dereferenced.
  ASSERT_TRUE(accelerators);
  EXPECT_EQ(accelerators->size(), 22u);
  // Each of the 22 entries must have the FVIRTKEY flag set; the command is streamed so a failure
  // names the entry.
  for (const auto& entry : *accelerators) EXPECT_NE(entry.flags & FVIRTKEY, 0) << entry.command;

  const auto* fileMenu = table->find(px::ResourceType::Menu, IDR_PANEL_FILE_MENU);
  ASSERT_NE(fileMenu, nullptr);
  const auto file = px::parseMenuTemplate(*fileMenu);
  ASSERT_TRUE(file);
  // The file menu must parse to one top-level item whose popup holds 11 entries.
  ASSERT_EQ(file->items.size(), 1u);
  EXPECT_EQ(file->items[0].items.size(), 11u);

  const auto* viewMenu = table->find(px::ResourceType::Menu, kEditViewMenuName);
  ASSERT_NE(viewMenu, nullptr);
  const auto view = px::parseMenuTemplate(*viewMenu);
  ASSERT_TRUE(view);
  // The view menu has three top-level entries; its second, items[1], must hold a popup at index 4
  // that has four entries of its own.
  ASSERT_EQ(view->items.size(), 3u);
  EXPECT_TRUE(view->items[1].items[4].popup);  // Paste at position 4 of Edit
  EXPECT_EQ(view->items[1].items[4].items.size(), 4u);

  for (const char* name : {kDocManagerDialogName, kAboutDialogName}) {
    const auto* bytes = table->find(px::ResourceType::Dialog, name);
    ASSERT_NE(bytes, nullptr) << name;
    const auto dialog = px::parseDialogTemplate(*bytes);
    ASSERT_TRUE(dialog) << name;
    // Only the control ids are checked: a dialog passes if any control has id 1, whatever its
    // class or text.
    const bool hasOk = std::any_of(dialog->items.begin(), dialog->items.end(), [](const auto& i) { return i.id == 1; });
    EXPECT_TRUE(hasOk) << name;
  }
}

using RecorderResourceLoading = RecorderTest;

// Alt accelerators arrive as system keys: Alt+Space while hosted reaches the host as 23.
TEST_F(RecorderResourceLoading, AltSpaceGoesThroughTheTableAsASystemKey) {
  // The host starts first so its handle exists when it is sent to the recorder, in the high word
  // of lParam built by MAKELONG(0, host).
  const HWND host = startHost();
  startRecorder();
  hostSends(mainWindow(), 0, MAKELONG(0, host));
  // Clearing the log here drops what start-up and the handshake recorded, so later entries belong
  // to the key press.
  log().clear();
  press("alt+space");
  runUntilIdle();
  const auto received = hostReceived();
  // {23, 0} only has to be among the messages the host received; it need not be the only one or
  // the first.
  EXPECT_NE(std::find(received.begin(), received.end(), HostReceived{23, 0}), received.end());
}

TEST_F(RecorderResourceLoading, TheIconAndTheSystemPopupLoad) {
  startRecorder();
  // The instance is read from the main window, so the icon and menu are loaded from the recorder's
  // module.
  const HINSTANCE instance = GetWindowWord(mainWindow(), GWW_HINSTANCE);
  runInTask([&] {
    EXPECT_NE(LoadIcon(instance, kAppIconName), 0);
    const HMENU menu = LoadMenu(instance, MAKEINTRESOURCE(IDR_PANEL_SYSTEM_MENU));
    ASSERT_NE(menu, 0);
    const HMENU popup = GetSubMenu(menu, 0);
    // Masking with MF_GRAYED and comparing the result with it requires the grayed bit, whatever
    // other state bits the item has.
    EXPECT_EQ(GetMenuState(popup, 61728, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The popup from GetSubMenu belongs to this menu, so only the menu itself is destroyed.
    DestroyMenu(menu);
  });
}

}  // namespace
}  // namespace wavedeck::testing
