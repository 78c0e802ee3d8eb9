// The browse library as its callers reach it: LoadLibrary of filescan.dll, the export by name,
// one call with the caller's buffer; the dialog driven by its controls while it runs.
#include "filescan/browse_state.h"
#include "filescan/filescan.h"
#include "filescan/resources.h"

#include "platform/gdi/screen.h"
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/modules.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/input.h"
#include "platform/user/scripting.h"
#include "zvui/library_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace filescan {
namespace {

// The library's own path; loadZvui looks for ZVUI in this same directory.
constexpr const char* kLibraryPath = "C:\\PX4100\\filescan.dll";

// Each test registers FILESCAN, which registers ZVUI first, and installs the module files so that
// LoadLibrary of kLibraryPath finds them.
class BrowseTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    registerModule();
    px::installModuleFiles();
  }

  void file(const std::string& relative, std::size_t bytes = 10) {
    const auto path = hostPath("C/" + relative);
    std::filesystem::create_directories(path.parent_path());
    // Writes `bytes` characters, so the file's size is exactly `bytes`. soundTree's sizes of 300,
    // 200, 100, 50 and 10 fix the size order that the sort tests expect.
    std::ofstream(path) << std::string(bytes, 'x');
  }

  // The sound directory most tests browse.
  void soundTree() {
    // C:\SND holds three .wav files, one .voc file and readme without an extension; SUB\deep.wav
    // is found only by Scan or by typing "sub".
    file("SND/drum.wav", 300);
    file("SND/bass.wav", 200);
    file("SND/kick.wav", 100);
    file("SND/voice.voc", 50);
    file("SND/readme");
    file("SND/SUB/deep.wav", 20);
  }

  // Calls the export the way the recorder does, with `buffer` as the caller's path, after
  // making `startDirectory` current. The result of the call.
  int call(std::array<char, 256>& buffer, const std::string& startDirectory = "C:\\") {
    // -99 remains only if the task never reached the call, as when an ASSERT inside the task
    // fails.
    int result = -99;
    runInTask([&] {
      // The current directory is set before the call so that directoryAfter_ can show whether the
      // library put it back.
      px::dos::chdir(startDirectory.c_str());
      const HINSTANCE library = LoadLibrary(kLibraryPath);
      ASSERT_GE(library, 32);
      const auto find = reinterpret_cast<ZfdFindFileProc>(GetProcAddress(library, "zfdFindFile"));
      ASSERT_NE(find, nullptr);
      result = find(library, 0, buffer.data(), IDS_FILES_FOUND);
      char directory[260] = {};
      px::dos::getcwd(directory, sizeof directory);
      directoryAfter_ = directory;
      FreeLibrary(library);
    });
    return result;
  }

  static std::array<char, 256> pathBuffer(const std::string& text) {
    std::array<char, 256> buffer{};
    // The bytes after the path are filled with a repeating A to Z, so any write past the caller's
    // terminator shows up as a changed byte.
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>('A' + i % 26);
    // The text and its NUL are copied over the fill, so the text must be shorter than 256
    // characters.
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    return buffer;
  }

  std::string directoryAfter_;
};

// Commands as the controls send them.
void command(HWND dialog, int id, WORD code = BN_CLICKED) {
  // Builds WM_COMMAND in the 16-bit layout: the id goes in wParam, the control's handle in the low
  // word of lParam and the notification code in the high word.
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(GetDlgItem(dialog, id), code));
}

std::vector<std::string> listLines(HWND dialog) {
  // Each line of the files list reads "name\tdirectory", with the directory shown without its
  // trailing '\'.
  return px::user::scripting::listItems(GetDlgItem(dialog, IDC_FILES));
}

std::string itemText(HWND dialog, int id) {
  char text[300] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Checks that the export is found by name in a different case ("zfdFindFile" for ZFDFINDFILE) and
// that each export is found by its ordinal. A library file that does not exist gives a value below
// 32.
TEST_F(BrowseTest, ExportsAreFoundByNameAndOrdinalThroughLoadLibrary) {
  runInTask([] {
    const HINSTANCE library = LoadLibrary(kLibraryPath);
    ASSERT_GE(library, 32);
    EXPECT_EQ(GetProcAddress(library, "zfdFindFile"), reinterpret_cast<void*>(&ZFDFINDFILE));
    const std::vector<std::pair<WORD, void*>> exports = {
        {kOrdWep, reinterpret_cast<void*>(&WEP)},
        {kOrdZfdFindFile, reinterpret_cast<void*>(&ZFDFINDFILE)},
        {kOrdFfDlgProc, reinterpret_cast<void*>(&FFDLGPROC)},
    };
    for (const auto& [ordinal, function] : exports)
      EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(ordinal)), function) << ordinal;
    FreeLibrary(library);
    EXPECT_LT(LoadLibrary("C:\\PX4100\\nothere.dll"), 32);
  });
}

// Three caller paths (empty, ordinary, and 140 characters past the directory) are each cancelled
// at once. In every case the buffer, including the fill past the path, and the current directory
// come back unchanged, and the ZVUI client count is 1 while the dialog is up and 0 afterwards.
TEST_F(BrowseTest, CancelLeavesTheCallersBufferAndDirectoryAsTheyWere) {
  soundTree();
  for (const std::string& path : {std::string(), std::string("c:\\snd\\*.wav"), "c:\\snd\\" + std::string(140, 'x')}) {
    std::array<char, 256> buffer = pathBuffer(path);
    const std::array<char, 256> before = buffer;
    short clientsDuringDialog = -1;
    px::testing::ModalScript script;
    script.onDialog("#102", [&](HWND dialog) {
      clientsDuringDialog = zvui::library().clientCount;
      command(dialog, IDCANCEL);
    });
    EXPECT_EQ(call(buffer, "C:\\WINDOWS"), 0) << path;
    EXPECT_EQ(buffer, before) << path;  // byte 127 included
    EXPECT_EQ(directoryAfter_, "C:\\WINDOWS") << path;
    EXPECT_EQ(clientsDuringDialog, 1) << path;
    EXPECT_EQ(zvui::library().clientCount, 0) << path;
  }
}

// Only the text before the first blank counts. "c:\snd\*.wav" lists the three .wav files by name,
// the edit shows the pattern, the count fills "%d &files found:", and the directory is shown in
// lower case without its '\'.
TEST_F(BrowseTest, ThePathIsCutAtItsFirstBlankAndListsThatDirectoryWithThePattern) {
  soundTree();
  std::array<char, 256> buffer = pathBuffer("c:\\snd\\*.wav more words");
  std::vector<std::string> lines;
  std::string edit, label, directory;
  px::testing::ModalScript script;
  script.onDialog("#102", [&](HWND dialog) {
    lines = listLines(dialog);
    edit = itemText(dialog, IDC_NAME);
    label = itemText(dialog, IDC_FOUND);
    directory = itemText(dialog, IDC_DIRECTORY);
    command(dialog, IDCANCEL);
  });
  EXPECT_EQ(call(buffer), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"bass.wav\tc:\\snd", "drum.wav\tc:\\snd", "kick.wav\tc:\\snd"}));
  EXPECT_EQ(edit, "*.wav");
  EXPECT_EQ(label, "3 &files found:");
  EXPECT_EQ(directory, "c:\\snd");
}

// With an empty path, the current directory is listed with "*.*", so readme, which has no
// extension, appears too.
TEST_F(BrowseTest, AnEmptyPathOpensOnTheCurrentDirectoryWithEveryFile) {
  soundTree();
  std::array<char, 256> buffer = pathBuffer("");
  std::vector<std::string> lines;
  px::testing::ModalScript script;
  script.onDialog("#102", [&](HWND dialog) {
    lines = listLines(dialog);
    command(dialog, IDCANCEL);
  });
  EXPECT_EQ(call(buffer, "C:\\SND"), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"bass.wav\tc:\\snd", "drum.wav\tc:\\snd", "kick.wav\tc:\\snd",
                                             "readme\tc:\\snd", "voice.voc\tc:\\snd"}));
}

// One typed text and OK, from C:\SND with the pattern "*.wav" unless the case names another
// path; when the dialog stays and the case lists `scanned`, Scan follows and the list is read
// again.
struct AcceptCase {
  const char* typed;
  int result;                       // of the call (1 only when OK chose a file)
  const char* box;                  // the text of the box shown ("" none)
  const char* edit;                 // the edit afterwards (when the dialog stays)
  std::vector<std::string> lines;   // the list afterwards (when the dialog stays)
  const char* chosen;               // the path handed back on 1
  const char* path = "c:\\snd\\*.wav";  // the caller's path
  std::vector<std::string> scanned = {};  // the list after Scan
};

TEST_F(BrowseTest, AcceptTable) {
  soundTree();
  file("top.wav");
  // SUB\drum.voc is the second file that the last row's Scan finds for "drum.*".
  file("SND/SUB/drum.voc");
  const std::vector<AcceptCase> cases = {
      {"*.voc", 0, "", "*.voc", {"voice.voc\tc:\\snd"}, ""},
      {"  drum  ", 1, "", "", {}, "c:\\snd\\drum.wav"},
      {"drum", 1, "", "", {}, "c:\\snd\\drum.wav"},
      {"sub\\*.wav", 0, "", "*.wav", {"deep.wav\tc:\\snd\\sub"}, ""},
      {"q:\\none\\*.wav", 0, "Pathname 'q:\\none\\' does not exist.", "q:\\none\\*.wav", {"bass.wav\tc:\\snd", "drum.wav\tc:\\snd", "kick.wav\tc:\\snd"}, ""},
      {"sub", 0, "", "*.wav", {"deep.wav\tc:\\snd\\sub"}, ""},
      {"nosuch", 0, "Pathname 'nosuch' does not exist.", "nosuch", {"bass.wav\tc:\\snd", "drum.wav\tc:\\snd", "kick.wav\tc:\\snd"}, ""},
      {"..\\*.wav", 0, "", "*.wav", {"top.wav\tc:\\"}, ""},
      {"..", 0, "Pathname '..' does not exist.", "*.wav", {"top.wav\tc:\\"}, "", "c:\\*.wav"},
      {"readme", 1, "", "", {}, "c:\\snd\\readme", "c:\\snd\\*.*"},
      // Under "*.*" a name without its extension is looked for as it stands and then with
      // ".*": no file is called "drum", so the box names it and "drum.*" becomes the pattern,
      // which Scan then finds twice.
      {"drum", 0, "Pathname 'drum' does not exist.", "drum", {"bass.wav\tc:\\snd", "drum.wav\tc:\\snd", "kick.wav\tc:\\snd", "readme\tc:\\snd", "voice.voc\tc:\\snd"}, "", "c:\\snd\\*.*",
       {"drum.wav\tc:\\snd", "drum.voc\tc:\\snd\\sub"}},
  };
  for (const AcceptCase& c : cases) {
    // The call runs from C:\, yet "sub" and "..\*.wav" resolve against c:\snd, the directory of
    // the caller's path.
    std::array<char, 256> buffer = pathBuffer(c.path);
    std::string edit;
    std::vector<std::string> lines;
    std::vector<std::string> scanned;
    std::string boxText;
    px::testing::ModalScript script;
    script.onDialog("#102", [&](HWND dialog) {
      SetDlgItemText(dialog, IDC_NAME, c.typed);
      command(dialog, IDOK);
      if (c.result == 1) return;  // the dialog is ending with 1
      edit = itemText(dialog, IDC_NAME);
      lines = listLines(dialog);
      if (!c.scanned.empty()) {
        command(dialog, IDC_SCAN);
        scanned = listLines(dialog);
      }
      command(dialog, IDCANCEL);
    });
    // The box is answered with OK only in rows that expect one; in other rows any box fails the
    // test.
    if (*c.box) script.answerBox("does not exist", IDOK);
    EXPECT_EQ(call(buffer), c.result) << c.typed;
    if (c.result == 1) {
      EXPECT_STREQ(buffer.data(), c.chosen) << c.typed;
    } else {
      EXPECT_EQ(edit, c.edit) << c.typed;
      EXPECT_EQ(lines, c.lines) << c.typed;
      EXPECT_EQ(scanned, c.scanned) << c.typed;
    }
    if (*c.box) {
      std::string logged;  // as the log's JSON writes it
      // For example, c:\snd in a box text is looked for as c:\\snd.
      for (const char ch : std::string(c.box)) logged += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
      EXPECT_TRUE(log().contains(logged)) << c.typed;
    }
  }
}

// Choosing readme from the list fills the edit with its full path, and OK hands that path back as
// it stands, with no "does not exist" box.
TEST_F(BrowseTest, AFileWithoutAnExtensionChosenFromTheListIsHandedBackAsItStands) {
  soundTree();
  std::array<char, 256> buffer = pathBuffer("c:\\snd\\*.*");
  std::string edit;
  px::testing::ModalScript script;
  script.onDialog("#102", [&](HWND dialog) {
    const std::vector<std::string> lines = listLines(dialog);
    const auto readme = std::find(lines.begin(), lines.end(), "readme\tc:\\snd");
    ASSERT_NE(readme, lines.end());
    SendDlgItemMessage(dialog, IDC_FILES, LB_SETCURSEL, static_cast<WPARAM>(readme - lines.begin()), 0);
    // LB_SETCURSEL sends no notification, so the selection change is sent by hand, as the list
    // would send it on a click.
    command(dialog, IDC_FILES, LBN_SELCHANGE);
    edit = itemText(dialog, IDC_NAME);
    command(dialog, IDOK);
  });
  EXPECT_EQ(call(buffer), 1);
  EXPECT_EQ(edit, "c:\\snd\\readme");
  EXPECT_STREQ(buffer.data(), "c:\\snd\\readme");
  EXPECT_FALSE(log().contains("does not exist"));
}

// With every slot held by a fake window and state, a further call returns 0 at once with no dialog
// or box and the buffer untouched. The slots are emptied again before the library is freed.
TEST_F(BrowseTest, ANinthCallReturnsAtOnceWithoutADialog) {
  std::array<char, 256> buffer = pathBuffer("*.wav");
  const std::array<char, 256> before = buffer;
  px::testing::ModalScript script;  // any dialog or box fails the test
  runInTask([&] {
    const HINSTANCE library = LoadLibrary(kLibraryPath);
    BrowseState running[kSlotCount];  // eight calls in flight
    for (std::size_t i = 0; i < kSlotCount; ++i)
      filescan::library().slots[i] = BrowseSlot{static_cast<HWND>(0x300 + i), &running[i]};
    EXPECT_EQ(ZFDFINDFILE(library, 0, buffer.data(), IDS_FILES_FOUND), 0);
    for (BrowseSlot& slot : filescan::library().slots) slot = BrowseSlot{};
    FreeLibrary(library);
  });
  EXPECT_EQ(buffer, before);
}

TEST_F(BrowseTest, FailuresShowTheirBoxAndReturn) {
  struct Case {
    const char* point;
    px::FailureRule rule;
    int result;
    const char* box;
  };
  // Each failure point fails on its first use. A global allocation failure and a
  // procedure-instance failure end the call with 0, and a dialog-creation failure ends it with -1,
  // each showing its message box.
  const std::vector<Case> cases = {
      {"kernel.global", px::FailureRule::nth(1), 0, "Cannot allocate or reallocate memory from global heap."},
      {"kernel.procinstance", px::FailureRule::nth(1), 0, "Cannot make a procedure instance."},
      {"user.dialog", px::FailureRule::nth(1), -1, "Cannot create the dialog box."},
  };
  for (const Case& c : cases) {
    std::array<char, 256> buffer = pathBuffer("*.*");
    const std::array<char, 256> before = buffer;
    px::testing::ModalScript script;
    script.answerBox(c.box, IDOK);
    int result = -99;
    runInTask([&] {
      const HINSTANCE library = LoadLibrary(kLibraryPath);
      px::failures().arm(c.point, c.rule);
      result = ZFDFINDFILE(library, 0, buffer.data(), IDS_FILES_FOUND);
      px::failures().clear();
      FreeLibrary(library);
    });
    EXPECT_EQ(result, c.result) << c.point;
    EXPECT_EQ(buffer, before) << c.point;
    // Nothing is left behind: there is no ZVUI client and no occupied slot.
    EXPECT_EQ(zvui::library().clientCount, 0) << c.point;
    for (const BrowseSlot& slot : library().slots) EXPECT_EQ(slot.state, nullptr) << c.point;
  }
}

// A resource load that fails during registration does not stop the dialog, which still lists the
// three .wav files.
TEST_F(BrowseTest, TheDialogRunsWhenRegistrationFails) {
  soundTree();
  std::array<char, 256> buffer = pathBuffer("c:\\snd\\*.wav");
  std::size_t lines = 0;
  px::testing::ModalScript script;
  script.onDialog("#102", [&](HWND dialog) {
    lines = listLines(dialog).size();
    command(dialog, IDCANCEL);
  });
  runInTask([&] {
    const HINSTANCE library = LoadLibrary(kLibraryPath);
    px::failures().arm("user.resource", px::FailureRule::nth(1));  // a shared bitmap of UIREGISTER
    EXPECT_EQ(ZFDFINDFILE(library, 0, buffer.data(), IDS_FILES_FOUND), 0);
    px::failures().clear();
    FreeLibrary(library);
  });
  EXPECT_EQ(lines, 3u);
  EXPECT_EQ(zvui::library().clientCount, 0);
}

// C:\ESC holds ten files and SUB holds one more. For n of 0, 3 and 9, the scan stops before SUB is
// reached, leaving n lines and a count of n.
TEST_F(BrowseTest, EscapeDuringAScanStopsItWithTheEntriesFoundSoFar) {
  for (int i = 0; i < 10; ++i) file("ESC/F" + std::to_string(i) + ".WAV");
  file("ESC/SUB/G.WAV");
  for (std::uint64_t n : {0u, 3u, 9u}) {
    std::array<char, 256> buffer = pathBuffer("c:\\esc\\*.wav");
    std::vector<std::string> lines;
    std::string label;
    px::testing::ModalScript script;
    script.onDialog("#102", [&](HWND dialog) {
      // The key arrives while find hands out entry n + 1, before that entry is added.
      px::dos::setFindObserver([n](std::uint64_t handedOut) {
        if (handedOut == n + 1) px::user::pressKey(VK_ESCAPE);
      });
      // The observer is set only around Scan, so the dialog's first listing does not count toward
      // n.
      command(dialog, IDC_SCAN);
      px::dos::setFindObserver({});
      lines = listLines(dialog);
      label = itemText(dialog, IDC_FOUND);
      command(dialog, IDCANCEL);
    });
    EXPECT_EQ(call(buffer), 0) << n;
    EXPECT_EQ(lines.size(), n);
    EXPECT_EQ(label, std::to_string(n) + " &files found:");
  }
}

// Twenty files are listed against a list of 87 bytes: five 16-byte lines fit in 80, and a sixth
// would need 96. The label counts only the five lines the list kept, and OK stays enabled.
TEST_F(BrowseTest, AListThatCannotTakeMoreLinesKeepsWhatItTook) {
  for (int i = 0; i < 20; ++i) file("FULL/F" + std::to_string(10 + i) + ".WAV");
  // Each line "f10.wav\tc:\full" is 16 bytes with its NUL: room for 5 lines.
  px::user::setListBoxCapacity(5 * 16 + 7);
  std::array<char, 256> buffer = pathBuffer("c:\\full\\*.wav");
  std::vector<std::string> lines;
  std::string label;
  BOOL okEnabled = FALSE;
  px::testing::ModalScript script;
  script.answerBox("Cannot add strings into a listbox.", IDOK, 2);  // at the start and on Scan
  script.onDialog("#102", [&](HWND dialog) {
    command(dialog, IDC_SCAN);
    lines = listLines(dialog);
    label = itemText(dialog, IDC_FOUND);
    okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    command(dialog, IDCANCEL);
  });
  EXPECT_EQ(call(buffer), 0);
  // The capacity is put back after the call so that later tests get the default list.
  px::user::setListBoxCapacity(px::user::kDefaultListBoxCapacityBytes);
  EXPECT_EQ(lines.size(), 5u);
  EXPECT_EQ(label, "5 &files found:");
  EXPECT_TRUE(okEnabled);
}

TEST_F(BrowseTest, ALongDirectoryIsListedAndReturnedWhole) {
  // C:\ and eleven 8-character levels and one of 7: a directory of 110 characters with its '\'.
  std::string relative;
  std::string dos = "c:\\";
  for (int level = 0; level < 11; ++level) {
    relative += "LEVEL" + std::to_string(100 + level) + "/";
    dos += "level" + std::to_string(100 + level) + "\\";
  }
  relative += "SEVENXX";
  dos += "sevenxx\\";
  file(relative + "/take.wav", 5);
  ASSERT_EQ(dos.size(), 110u);
  // The search path is the 110-character directory plus "*.wav", 115 characters in all, under the
  // 127 limit.
  std::array<char, 256> buffer = pathBuffer(dos + "*.wav");
  std::vector<std::string> lines;
  px::testing::ModalScript script;
  script.onDialog("#102", [&](HWND dialog) {
    lines = listLines(dialog);
    SendDlgItemMessage(dialog, IDC_FILES, LB_SETCURSEL, 0, 0);
    command(dialog, IDC_FILES, LBN_SELCHANGE);
    command(dialog, IDOK);
  });
  EXPECT_EQ(call(buffer), 1);
  // The line shows the directory without its trailing '\', while the path handed back keeps the
  // whole directory.
  EXPECT_EQ(lines, (std::vector<std::string>{"take.wav\t" + dos.substr(0, dos.size() - 1)}));
  EXPECT_EQ(std::string(buffer.data()), dos + "take.wav");
}

// The rightmost column of black (text) pixels inside a screen rectangle, or its left edge
// minus one when there is none.
int rightmostInk(const RECT& r) {
  // Columns are scanned from the right, so the first black pixel found marks the label's right
  // end.
  for (int x = r.right - 1; x >= r.left; --x)
    for (int y = r.top; y < r.bottom; ++y)
      if (px::gdi::screenPixel(x, y) == RGB(0, 0, 0)) return x;
  return r.left - 1;
}

// The sort group as the screen shows it at the start: every button inside the group with its
// label whole (the label's ink ends before the button's own edge, which would cut it), and the
// order the list is in checked.
TEST_F(BrowseTest, TheSortGroupShowsEveryLabelWholeWithTheListsOrderChecked) {
  soundTree();
  std::array<char, 256> buffer = pathBuffer("c:\\snd\\*.*");
  std::vector<std::string> lines;
  std::vector<int> checked;
  px::testing::ModalScript script;
  script.onDialog("#102", [&](HWND dialog) {
    UpdateWindow(dialog);
    lines = listLines(dialog);
    RECT group{};
    GetWindowRect(GetDlgItem(dialog, IDC_SORT_GROUP), &group);
    for (int id : {IDC_BY_NAME, IDC_BY_TYPE, IDC_BY_SIZE, IDC_BY_DATE, IDC_ASCENDING, IDC_DESCENDING}) {
      SCOPED_TRACE(id);
      const HWND button = GetDlgItem(dialog, id);
      UpdateWindow(button);
      RECT r{};
      GetWindowRect(button, &r);
      EXPECT_GE(r.left, group.left);
      EXPECT_LE(r.right, group.right - 2) << "inside the group's frame";
      EXPECT_LT(rightmostInk(r), r.right - 2) << "the label is not cut by its button's edge";
      if (IsDlgButtonChecked(dialog, id)) checked.push_back(id);
    }
    command(dialog, IDCANCEL);
  });
  EXPECT_EQ(call(buffer), 0);
  // Name and Ascending are checked at the start, and the first list is already in that order.
  EXPECT_EQ(checked, (std::vector<int>{IDC_BY_NAME, IDC_ASCENDING}));
  EXPECT_EQ(lines, (std::vector<std::string>{"bass.wav\tc:\\snd", "drum.wav\tc:\\snd", "kick.wav\tc:\\snd",
                                             "readme\tc:\\snd", "voice.voc\tc:\\snd"}));
}

TEST_F(BrowseTest, SortButtonsReorderTheListAndTheSelectionShowsItsDetails) {
  soundTree();
  std::array<char, 256> buffer = pathBuffer("c:\\snd\\*.*");
  std::vector<std::string> bySizeUp, bySizeDown, byTypeUp;
  std::string edit, size;
  px::testing::ModalScript script;
  script.onDialog("#102", [&](HWND dialog) {
    // Checking the radios by hand sends no command, so the key's command follows to re-sort the
    // list with both groups as checked.
    const auto sortBy = [dialog](int key, int direction) {
      CheckRadioButton(dialog, IDC_BY_NAME, IDC_BY_DATE, key);
      CheckRadioButton(dialog, IDC_ASCENDING, IDC_DESCENDING, direction);
      command(dialog, key);
      return listLines(dialog);
    };
    bySizeUp = sortBy(IDC_BY_SIZE, IDC_ASCENDING);
    bySizeDown = sortBy(IDC_BY_SIZE, IDC_DESCENDING);
    SendDlgItemMessage(dialog, IDC_FILES, LB_SETCURSEL, 0, 0);
    command(dialog, IDC_FILES, LBN_SELCHANGE);
    edit = itemText(dialog, IDC_NAME);
    size = itemText(dialog, IDC_SIZE);
    byTypeUp = sortBy(IDC_BY_TYPE, IDC_ASCENDING);
    command(dialog, IDCANCEL);
  });
  EXPECT_EQ(call(buffer), 0);
  auto names = [](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) out.push_back(line.substr(0, line.find('\t')));
    return out;
  };
  // The sizes 10, 50, 100, 200 and 300 set the order in both directions.
  EXPECT_EQ(names(bySizeUp), (std::vector<std::string>{"readme", "voice.voc", "kick.wav", "bass.wav", "drum.wav"}));
  EXPECT_EQ(names(bySizeDown), (std::vector<std::string>{"drum.wav", "bass.wav", "kick.wav", "voice.voc", "readme"}));
  EXPECT_EQ(edit, "c:\\snd\\drum.wav");
  // 300 is at most 99,999, so it shows in bytes.
  EXPECT_EQ(size, "300 bytes");
  ASSERT_EQ(byTypeUp.size(), 5u);  // no extension first, then .voc, then the .wav files
  EXPECT_EQ(names(byTypeUp)[0], "readme");
  EXPECT_EQ(names(byTypeUp)[1], "voice.voc");
}

TEST_F(BrowseTest, AFileOfFiveGibibytesSortsLargestAndShowsTheClampedSize) {
  soundTree();
  std::filesystem::resize_file(hostPath("C/SND/drum.wav"), 5ULL << 30);  // sparse, as truncate makes it
  std::array<char, 256> buffer = pathBuffer("c:\\snd\\*.wav");
  std::string first, size;
  px::testing::ModalScript script;
  script.onDialog("#102", [&](HWND dialog) {
    CheckRadioButton(dialog, IDC_BY_NAME, IDC_BY_DATE, IDC_BY_SIZE);
    CheckRadioButton(dialog, IDC_ASCENDING, IDC_DESCENDING, IDC_DESCENDING);
    command(dialog, IDC_BY_SIZE);
    first = listLines(dialog).at(0);
    SendDlgItemMessage(dialog, IDC_FILES, LB_SETCURSEL, 0, 0);
    command(dialog, IDC_FILES, LBN_SELCHANGE);
    size = itemText(dialog, IDC_SIZE);
    command(dialog, IDCANCEL);
  });
  EXPECT_EQ(call(buffer), 0);
  EXPECT_EQ(first.substr(0, first.find('\t')), "drum.wav");
  // The size clamped to the largest DWORD, 4,294,967,295, rounds to 4,194,304 KB.
  EXPECT_EQ(size, "4,194,304 KB");
}

// Three .wav entries leave the sort buttons enabled. After "*.voc" leaves a single entry, the sort
// buttons and OK are disabled, and the focus, which sat on the Size button, moves to the name
// edit.
TEST_F(BrowseTest, SortControlsAreOffForOneEntryAndTheFocusGoesToTheEdit) {
  soundTree();
  std::array<char, 256> buffer = pathBuffer("c:\\snd\\*.wav");
  BOOL enabledForThree = FALSE, enabledForOne = TRUE, okForOne = TRUE;
  bool focusOnEdit = false;
  px::testing::ModalScript script;
  script.onDialog("#102", [&](HWND dialog) {
    enabledForThree = IsWindowEnabled(GetDlgItem(dialog, IDC_BY_SIZE));
    SetFocus(GetDlgItem(dialog, IDC_BY_SIZE));
    SetDlgItemText(dialog, IDC_NAME, "*.voc");
    command(dialog, IDOK);
    enabledForOne = IsWindowEnabled(GetDlgItem(dialog, IDC_BY_SIZE));
    okForOne = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    focusOnEdit = GetFocus() == GetDlgItem(dialog, IDC_NAME);
    command(dialog, IDCANCEL);
  });
  EXPECT_EQ(call(buffer), 0);
  EXPECT_TRUE(enabledForThree);
  EXPECT_FALSE(enabledForOne);
  EXPECT_FALSE(okForOne);
  EXPECT_TRUE(focusOnEdit);
}

TEST_F(BrowseTest, ScanOfADeepTreeStopsAtTheDirectoryTooLongWithOneBox) {
  // C:\DEEP, then one-letter levels down past 114 characters, a file at every level.
  std::string relative = "DEEP";
  for (int level = 0; level < 60; ++level) {
    relative += "/A";
    file(relative + "/T.WAV");
  }
  std::array<char, 256> buffer = pathBuffer("c:\\deep\\*.wav");
  std::string label;
  std::size_t lines = 0;
  px::testing::ModalScript script;
  // Only one box appears, because the stop is passed up through every level of the scan and no
  // later directory is tried.
  script.answerBox("Path name is too long.", IDOK);
  script.onDialog("#102", [&](HWND dialog) {
    command(dialog, IDC_SCAN);
    label = itemText(dialog, IDC_FOUND);
    lines = listLines(dialog).size();
    command(dialog, IDCANCEL);
  });
  EXPECT_EQ(call(buffer), 0);
  // Level k has a directory of 8 + 2k characters; levels 1 to 54 are scanned, the 54th is too long to go on.
  EXPECT_EQ(lines, 54u);
  EXPECT_EQ(label, "54 &files found:");
}

// GONE is removed after the first entry is handed out, and a pattern full of odd characters is
// typed. Neither raises a box: the scan lists the files of A and Z, and the odd pattern lists
// nothing.
TEST_F(BrowseTest, VanishingAndOddNamedThingsAreSkippedWithoutABox) {
  file("ODD/A/x.wav");
  file("ODD/GONE/z.wav");
  file("ODD/Z/w.wav");
  std::array<char, 256> buffer = pathBuffer("c:\\odd\\*.wav");
  std::vector<std::string> scanned, odd;
  px::testing::ModalScript script;  // any box fails the test
  script.onDialog("#102", [&](HWND dialog) {
    // GONE disappears once the scan has seen the first entry.
    const std::filesystem::path gone = hostPath("C/ODD/GONE");
    px::dos::setFindObserver([gone](std::uint64_t handedOut) {
      if (handedOut == 1) std::filesystem::remove_all(gone);
    });
    command(dialog, IDC_SCAN);
    px::dos::setFindObserver({});
    scanned = listLines(dialog);
    SetDlgItemText(dialog, IDC_NAME, "*.w[v]\"|<>+");
    command(dialog, IDOK);
    odd = listLines(dialog);
    command(dialog, IDCANCEL);
  });
  EXPECT_EQ(call(buffer), 0);
  EXPECT_EQ(scanned, (std::vector<std::string>{"x.wav\tc:\\odd\\a", "w.wav\tc:\\odd\\z"}));
  EXPECT_TRUE(odd.empty());
}

}  // namespace
}  // namespace filescan
