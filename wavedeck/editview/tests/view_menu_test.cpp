// The view's menu bar and readouts: each popup opened by a click on its hot spot, inspected as
// TrackPopupMenu shows it; the selection readout, the ruler and the name field through the
// text log and the screen.
#include "wavedeck/editview/tests/view_fixture.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/testsupport/mido_song.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/kernel/memory.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/input.h"
#include "platform/user/menus/menus.h"
#include "platform/user/scripting.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace wavedeck::testing {
namespace {

// What a popup shows: each item's id, text and whether it is greyed or checked; the items of
// its submenus follow its own.
struct Item {
  UINT id;
  std::string text;
  bool greyed;
  bool checked;
};

std::vector<Item> itemsOf(HMENU menu) {
  std::vector<Item> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    out.push_back({GetMenuItemID(menu, i), text, (state & MF_GRAYED) != 0, (state & MF_CHECKED) != 0});
  }
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      const auto inner = itemsOf(sub);
      out.insert(out.end(), inner.begin(), inner.end());
    }
  }
  return out;
}

std::set<UINT> greyedIds(const std::vector<Item>& items) {
  std::set<UINT> out;
  for (const Item& i : items)
    if (i.greyed) out.insert(i.id);
  return out;
}

class ViewMenuTest : public EditViewTest {
 public:
  // Clicks hot spot `spot` of "ProMenu" and answers what the popup showed (empty when none).
  std::vector<Item> popup(int spot) {
    const int centres[4] = {15, 43, 75, 117};
    std::vector<Item> shown;
    bool opened = false;
    {
      px::testing::ModalScript script;
      script.chooseMenuItem(0, [&](HMENU menu) {
        shown = itemsOf(menu);
        opened = true;
      });
      script.allowUnscripted();
      advance(1000);
      clickView(3 + centres[spot], 2 + 8);
      runUntilIdle();
    }
    if (!opened) shown.clear();
    return shown;
  }
  void openFiles(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string path = std::string("C:\\SOUNDS\\") + static_cast<char>('A' + i) + ".WAV";
      writeWave(path, PcmFormat(8000, 1, 8), Bytes(100, 128));
      ASSERT_GE(openDocument(path), 0) << path;
    }
  }
  void useSamplesFormat() {
    inRecorder([] { program().settings.timeFormat = TIME_FORMAT_SAMPLES; });
  }
};

// With a popup open, Left and Right close it and open the spot beside it, round the bar; each
// popup is known by its first item's id.
TEST_F(ViewMenuTest, LeftAndRightMoveToTheNeighbouringSpotsPopup) {
  startViewRecorder();
  openView();
  showDocument(PcmFormat(8000, 1, 16), Bytes(200, 0));
  const UINT file = CMD_NEW, edit = CMD_UNDO, effect = CMD_AMPLIFY, window = CMD_WINDOW_FIRST;
  struct Case {
    const char* what;
    int spot;
    std::vector<int> keys;  // one per popup; Escape ends
    std::vector<UINT> opened;
  };
  const Case cases[] = {
      {"Right from File opens Edit", 0, {VK_RIGHT, VK_ESCAPE}, {file, edit}},
      {"Left from File goes round to Window", 0, {VK_LEFT, VK_ESCAPE}, {file, window}},
      {"Right along the bar and round", 2, {VK_RIGHT, VK_RIGHT, VK_LEFT, VK_ESCAPE}, {effect, window, file, window}},
      {"Escape asks for no neighbour", 1, {VK_ESCAPE}, {edit}},
  };
  for (const Case& c : cases) {
    std::vector<UINT> opened;
    for (int key : c.keys) {
      px::user::scripting::ModalHandler handler;
      handler.kind = px::user::scripting::ModalKind::Menu;
      handler.onIdle = [&opened, key](const px::user::scripting::ModalUi& ui) {
        opened.push_back(GetMenuItemID(ui.menu, 0));
        px::user::pressKey(key);
      };
      px::user::scripting::addModalHandler(handler);
    }
    inRecorder([&] { TrackProMenu(program().mainWindow, POINT{kProScreenX + 3, kProScreenY + 22}, c.spot); });
    runUntilIdle();
    px::user::scripting::clearModalHandlers();
    EXPECT_EQ(opened, c.opened) << c.what;
  }
}

// The Effect popup's "e" belongs to Echo and Resonance: each press moves the highlight to the
// next of them, choosing nothing, and Enter takes the one highlighted.
TEST_F(ViewMenuTest, EffectsLetterEMovesBetweenEchoAndResonance) {
  startViewRecorder();
  openView();
  showDocument(PcmFormat(8000, 1, 16), Bytes(200, 0));
  struct Case {
    std::vector<int> keys;
    std::string chosen;
  };
  const Case cases[] = {
      {{'E', VK_RETURN}, std::to_string(CMD_ECHO)},
      {{'E', 'E', VK_RETURN}, std::to_string(CMD_RESONANCE)},
      {{'E', 'E', 'E', VK_RETURN}, std::to_string(CMD_ECHO)},
      {{'E', 'E', VK_ESCAPE}, "cancel"},
  };
  for (const Case& c : cases) {
    px::testing::ModalScript script;
    script.allowUnscripted();  // Echo's dialog, when chosen, is cancelled
    px::user::scripting::ModalHandler handler;
    handler.kind = px::user::scripting::ModalKind::Menu;
    handler.onIdle = [&c](const px::user::scripting::ModalUi&) {
      for (int key : c.keys) px::user::pressKey(key);
    };
    px::user::scripting::addModalHandler(handler);
    inRecorder([] { TrackProMenu(program().mainWindow, POINT{kProScreenX + 60, kProScreenY + 22}, 2); });
    ASSERT_TRUE(log().last("menu").has_value());
    EXPECT_EQ(log().last("menu")->get("chosen"), c.chosen);
    runUntilIdle();
  }
}

TEST_F(ViewMenuTest, TheWindowPopupListsNineDocumentsAndShowsALaterCurrentOneAsTheNinth) {
  startViewRecorder();
  openView();
  struct Case {
    int documents;
    int currentAt;  // open-order position made current
    std::vector<std::string> texts;
    int checked;    // position of the checked entry
  };
  const std::vector<Case> cases = {
      {3, 1, {"&1 a.wav", "&2 b.wav", "&3 c.wav"}, 1},
      {9, 8, {"&1 a.wav", "&2 b.wav", "&3 c.wav", "&4 d.wav", "&5 e.wav", "&6 f.wav", "&7 g.wav", "&8 h.wav", "&9 i.wav"}, 8},
      {12, 10, {"&1 a.wav", "&2 b.wav", "&3 c.wav", "&4 d.wav", "&5 e.wav", "&6 f.wav", "&7 g.wav", "&8 h.wav", "&9 k.wav", "&More Files..."}, 8},
  };
  int open = 0;
  for (const Case& c : cases) {
    openFiles(c.documents);  // the same names again only become current
    open = c.documents;
    inRecorder([&] { ActivateDocument(c.currentAt); });
    if (!viewOpen()) openView();
    const auto items = popup(3);
    ASSERT_EQ(items.size(), c.texts.size()) << c.documents;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].text, c.texts[i]) << c.documents;
      EXPECT_EQ(items[i].checked, static_cast<int>(i) == c.checked) << c.documents << " entry " << i;
      if (i < 9) {
        EXPECT_EQ(items[i].id, CMD_WINDOW_FIRST + i) << c.documents;
      }
    }
    if (c.documents > 9) {
      EXPECT_EQ(items.back().id, CMD_DOCMANAGER);
      int substitute = 0;
      inRecorder([&] { substitute = WindowMenuSubstitute(); });
      EXPECT_EQ(substitute, c.currentAt);
    }
  }
  EXPECT_EQ(open, 12);
}

TEST_F(ViewMenuTest, FileEditAndEffectPopupsGreyWhatCannotRunNow) {
  startViewRecorder();
  openView();
  // No document: the file commands that need one are greyed; Edit and Effect open nothing.
  EXPECT_EQ(greyedIds(popup(0)), (std::set<UINT>{CMD_CLOSE, CMD_CLOSE_ALL, CMD_SAVE, CMD_SAVE_AS,
                                                   CMD_FILE_INFORMATION, CMD_RESTORE}));
  EXPECT_TRUE(popup(1).empty());
  EXPECT_TRUE(popup(3).empty());

  // A mono document from a file, unchanged, without a selection, an empty clipboard.
  writeWave("C:\\SOUNDS\\MONO.WAV", PcmFormat(8000, 1, 16), Bytes(2000, 0));
  ASSERT_GE(openDocument("C:\\SOUNDS\\MONO.WAV"), 0);
  EXPECT_EQ(greyedIds(popup(0)), (std::set<UINT>{CMD_RESTORE}));
  auto edit = popup(1);
  ASSERT_GT(edit.size(), 4u);
  EXPECT_TRUE(edit[4].greyed) << "the Paste submenu greyed by position";
  auto greyed = greyedIds(edit);
  for (UINT id : {CMD_UNDO, CMD_CUT, CMD_PASTE_FILL, CMD_CLEAR, CMD_MUTE, CMD_RETAIN, CMD_SELECT_NONE, CMD_SPLIT})
    EXPECT_TRUE(greyed.count(id)) << id;
  for (UINT id : {CMD_COPY, CMD_MERGE, CMD_SELECT_ALL, CMD_TRIM_SILENCE}) EXPECT_FALSE(greyed.count(id)) << id;
  EXPECT_EQ(greyedIds(popup(2)), (std::set<UINT>{CMD_PAN}));

  // A stereo document with a selection, changed, wave data on the clipboard, an undoable Inverse.
  writeWave("C:\\SOUNDS\\STEREO.WAV", PcmFormat(8000, 2, 16), Bytes(4000, 0));
  ASSERT_GE(openDocument("C:\\SOUNDS\\STEREO.WAV"), 0);
  command(CMD_INVERSE);
  setMarks({0, 10, 20});
  inRecorder([] {
    OpenClipboard(program().mainWindow);
    EmptyClipboard();
    SetClipboardData(CF_WAVE, GlobalAlloc(GMEM_MOVEABLE, 64));
    CloseClipboard();
  });
  EXPECT_TRUE(greyedIds(popup(0)).empty());
  edit = popup(1);
  ASSERT_GT(edit.size(), 4u);
  EXPECT_FALSE(edit[4].greyed);
  EXPECT_EQ(edit[0].text, "&Undo Inverse\tCtrl+Z");
  EXPECT_EQ(greyedIds(edit), (std::set<UINT>{CMD_MERGE}));
  EXPECT_TRUE(greyedIds(popup(2)).empty());

  // The Undo text belongs to its own document only.
  inRecorder([] { ActivateDocument(0); });
  EXPECT_TRUE(greyedIds(popup(1)).count(CMD_UNDO));
}

// A MIDI document: its File popup greys Save, Save As and Restore, and the Edit and Effect
// spots open nothing. The view closes when a MIDI document becomes current, so the popups
// are asked for here as the menu bar asks for them, with the MIDI document current.
TEST_F(ViewMenuTest, AMidiDocumentGreysSaveSaveAsAndRestore) {
  if (!WriteMidoSong(hostFile("C:\\SOUNDS\\SONG.MID"),
                     {"mido.Message('note_on', note=60, velocity=80, time=0)",
                      "mido.Message('note_off', note=60, velocity=0, time=960)"}))
    return;

  startViewRecorder();
  openView();
  writeWave("C:\\SOUNDS\\WAVE.WAV", PcmFormat(8000, 1, 16), Bytes(2000, 0));
  ASSERT_GE(openDocument("C:\\SOUNDS\\WAVE.WAV"), 0);
  ASSERT_TRUE(viewOpen());
  ASSERT_GE(openDocument("C:\\SOUNDS\\SONG.MID"), 0);
  EXPECT_FALSE(viewOpen());

  const auto tracked = [this](int spot) {
    std::vector<Item> shown;
    px::testing::ModalScript script;
    script.chooseMenuItem(0, [&](HMENU menu) { shown = itemsOf(menu); });
    script.allowUnscripted();
    inRecorder([spot] { TrackProMenu(program().mainWindow, POINT{kProScreenX + 3, kProScreenY + 22}, spot); });
    runUntilIdle();
    return shown;
  };
  const auto file = tracked(0);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(greyedIds(file), (std::set<UINT>{CMD_SAVE, CMD_SAVE_AS, CMD_RESTORE}));
  EXPECT_TRUE(tracked(1).empty());
  EXPECT_TRUE(tracked(2).empty());
}

TEST_F(ViewMenuTest, TheSelectionReadoutReadsStartLengthAndEndOrNoSelection) {
  startViewRecorder();
  openView();
  useSamplesFormat();
  showDocument(PcmFormat(8000, 1, 16), Bytes(200, 0));
  struct Case {
    long selStart, selEnd;
    std::vector<std::string> texts;
    std::vector<unsigned> colours;
  };
  const unsigned black = RGB(0, 0, 0), blue = RGB(0, 0, 255);
  const std::vector<Case> cases = {
      {10, 20, {"10", "10", "20"}, {black, blue, black}},
      {30, 30, {"30", "0", "30"}, {black, blue, black}},
      {-1, 0, {"No Selection"}, {blue}},
  };
  for (const Case& c : cases) {
    setMarks({0, c.selStart, c.selEnd});
    const std::size_t mark = log().entries().size();
    inRecorder([] { RedrawEditViewSelection(); });
    const auto texts = textsIn(viewState().selection, mark);
    ASSERT_EQ(texts.size(), c.texts.size()) << c.selStart;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].text, c.texts[i]) << c.selStart;
      EXPECT_EQ(texts[i].colour, c.colours[i]) << c.selStart;
    }
  }
}

TEST_F(ViewMenuTest, TheRulerReadsTheViewsEndsAndTheNameFieldIsAsWideAsItsText) {
  startViewRecorder();
  openView();
  useSamplesFormat();
  writeWave("C:\\SOUNDS\\HUNDRED.WAV", PcmFormat(8000, 1, 16), Bytes(200, 0));
  ASSERT_GE(openDocument("C:\\SOUNDS\\HUNDRED.WAV"), 0);
  const std::size_t mark = log().entries().size();
  inRecorder([] { RedrawEditViewSelection(); });
  const EditViewState v = viewState();
  std::vector<std::string> labels;
  for (const auto& t : textsIn(v.ruler, mark)) {
    labels.push_back(t.text);
    EXPECT_EQ(t.colour, RGB(255, 0, 0)) << t.text;
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "158", "316"}));
  // Ticks three pixels long at x 1 + 52k under the top line.
  const int rulerX = kProScreenX + kProHIndPlace.x, rulerY = kProScreenY + kProHIndPlace.y;
  for (int k = 0; k <= 6; ++k)
    for (int y = 0; y <= 3; ++y) EXPECT_EQ(px::gdi::screenPixel(rulerX + 1 + 52 * k, rulerY + y), RGB(255, 0, 0)) << k << ", " << y;
  EXPECT_NE(px::gdi::screenPixel(rulerX + 27, rulerY + 2), RGB(255, 0, 0));

  // "ProInfo": the text it shows (the name lower-cased and the length in samples), measured in
  // Helv, plus 8 pixels.
  int expected = 0, width = 0;
  inRecorder([&] {
    HDC dc = GetDC(v.info);
    const HGDIOBJ old = SelectObject(dc, program().objects.helvFont);
    SIZE extent{};
    GetTextExtentPoint(dc, "hundred.wav  100", 16, &extent);
    SelectObject(dc, old);
    ReleaseDC(v.info, dc);
    expected = extent.cx + 8;
    RECT r;
    GetWindowRect(v.info, &r);
    width = r.right - r.left;
  });
  EXPECT_EQ(width, expected);
  bool nameShown = false;
  for (const auto& t : textsIn(v.info, mark)) nameShown = nameShown || t.text == "hundred.wav  100";
  EXPECT_TRUE(nameShown);
}

}  // namespace
}  // namespace wavedeck::testing
