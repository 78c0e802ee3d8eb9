// DlgDirList and DlgDirSelect over a list control that answers LB_DIR (a stand-in that records
// what it is asked, and the real list box for the bracket formats).
#include "dialogtest.h"

#include "platform/kernel/dospath.h"

#include <cstring>
#include <filesystem>

namespace px::testing {
namespace {

struct ListCall {
  UINT message;
  WPARAM wParam;
  std::string text;
};

// State shared between the tests and standInList: the calls it recorded, the items it reports, and
// the index LB_GETCURSEL returns, where -1 means no selection. SetUp clears all three before each
// test.
std::vector<ListCall> g_listCalls;
std::vector<std::string> g_items;
int g_selected = -1;

// Window procedure of the "TestList" class. It records LB_RESETCONTENT and LB_DIR, serves
// LB_GETCURSEL, LB_GETTEXTLEN and LB_GETTEXT from g_items, and passes every other message to
// DefWindowProc. An index at or past the end of g_items answers LB_ERR.
LRESULT standInList(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case LB_RESETCONTENT:
    case LB_DIR:
      g_listCalls.push_back({m, w, m == LB_DIR ? reinterpret_cast<const char*>(l) : ""});
      return 0;
    case LB_GETCURSEL: return g_selected;
    case LB_GETTEXTLEN: return w < g_items.size() ? static_cast<LRESULT>(g_items[w].size()) : LB_ERR;
    case LB_GETTEXT:
      if (w >= g_items.size()) return LB_ERR;
      // Copies the whole item with no length limit, so the caller's buffer must hold LB_GETTEXTLEN
      // plus one byte.
      std::strcpy(reinterpret_cast<char*>(l), g_items[w].c_str());
      return static_cast<LRESULT>(g_items[w].size());
    default: return DefWindowProc(h, m, w, l);
  }
}

constexpr WORD kListId = 400;
constexpr WORD kPathId = 401;

class DlgDirTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    g_listCalls.clear();
    g_items.clear();
    g_selected = -1;
    // Creates C/WAVES/TAKES on the host, so the spec cases have a WAVES directory with a TAKES
    // subdirectory to move into.
    std::filesystem::create_directories(hostPath("C/WAVES/TAKES"));
  }

  static HWND makeDirDialog(const char* listClass) {
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = standInList;
    wc.hInstance = 0x21;
    wc.lpszClassName = "TestList";
    RegisterClass(&wc);
    DialogDescription d = standardDialog();
    d.items.push_back({4, 80, 80, 40, kListId, WS_VISIBLE | WS_TABSTOP, listClass, ""});
    d.items.push_back({90, 80, 80, 10, kPathId, WS_VISIBLE, "TestStatic", ""});
    const auto bytes = buildDialogTemplate(d);
    return CreateDialogIndirect(0x21, bytes.data(), 0, recordingProc);
  }
};

TEST_F(DlgDirTest, ListMovesToTheSpecDirectoryAndKeepsTheNamePart) {
  struct Case {
    const char* spec;
    const char* pattern;  // what LB_DIR is given and the pattern keeps
    const char* shown;    // the static: the current directory, lower case
  };
  const Case cases[] = {
      {"C:\\WAVES\\*.WAV", "*.WAV", "c:\\waves"},
      {"TAKES", "*.*", "c:\\waves\\takes"},
      {"..\\*.*", "*.*", "c:\\waves"},
      {"*.TXT", "*.TXT", "c:\\waves"},
      {"C:\\*.*", "*.*", "c:\\"},
      {"C:", "*.*", "c:\\"},
  };
  inTask([&] {
    const HWND dialog = makeDirDialog("TestList");
    ASSERT_NE(dialog, 0);
    // The cases run in order and share the current directory. "TAKES" moves into c:\waves\takes,
    // the following "..\*.*" returns to c:\waves, and "*.TXT" stays there.
    for (const Case& c : cases) {
      g_listCalls.clear();
      char spec[128];
      // The spec goes into a writable buffer because DlgDirList rewrites it to the pattern part on
      // success.
      std::strcpy(spec, c.spec);
      EXPECT_EQ(DlgDirList(dialog, spec, kListId, kPathId, 0xC010 | DDL_POSTMSGS), TRUE) << c.spec;
      EXPECT_STREQ(spec, c.pattern) << c.spec;
      char shown[128];
      GetDlgItemText(dialog, kPathId, shown, sizeof shown);
      EXPECT_STREQ(shown, c.shown) << c.spec;
      // Each successful call empties the list before filling it, so exactly two calls are
      // recorded.
      ASSERT_EQ(g_listCalls.size(), 2u) << c.spec;
      EXPECT_EQ(g_listCalls[0].message, LB_RESETCONTENT);
      EXPECT_EQ(g_listCalls[1].message, LB_DIR);
      EXPECT_EQ(g_listCalls[1].wParam, 0xC010);  // DDL_POSTMSGS is the dialog manager's own
      EXPECT_EQ(g_listCalls[1].text, c.pattern);
    }
    // The "C:" case left the current directory at C:\. Neither failing call below may move it, and
    // the check after them confirms that.
    char bad[128] = "C:\\NOWHERE\\*.*";
    EXPECT_EQ(DlgDirList(dialog, bad, kListId, kPathId, 0xC010), 0);
    EXPECT_STREQ(bad, "C:\\NOWHERE\\*.*");  // untouched on failure
    char noDrive[128] = "Q:\\*.*";
    EXPECT_EQ(DlgDirList(dialog, noDrive, kListId, kPathId, 0xC010), 0);
    EXPECT_EQ(px::currentDirectory(), "C:\\");
    DestroyWindow(dialog);
  });
}

TEST_F(DlgDirTest, SelectTurnsBracketsIntoPaths) {
  // A 300-byte item against a 128-byte buffer: the expected path keeps 127 characters plus the
  // terminating zero.
  const std::string long_item(300, 'n');
  const std::string long_path = long_item.substr(0, 127);
  struct Case {
    const char* item;
    const char* path;
    BOOL isDirectory;
  };
  const Case cases[] = {
      {"[-c-]", "c:", TRUE},
      {"[..]", "..\\", TRUE},
      {"[takes]", "takes\\", TRUE},
      {"take1.wav", "take1.wav", FALSE},
      // An item longer than a path is read whole and cut to the 128-byte buffer.
      {long_item.c_str(), long_path.c_str(), FALSE},
  };
  inTask([&] {
    const HWND dialog = makeDirDialog("TestList");
    for (const Case& c : cases) {
      // There is one item and it is selected, so DlgDirSelect reads item 0. Starting the buffer as
      // "junk" shows that it gets overwritten.
      g_items = {c.item};
      g_selected = 0;
      char buffer[128] = "junk";
      EXPECT_EQ(DlgDirSelect(dialog, buffer, kListId), c.isDirectory) << c.item;
      EXPECT_STREQ(buffer, c.path) << c.item;
    }
    // With no selection, DlgDirSelect returns FALSE and leaves an empty string.
    g_selected = -1;
    char buffer[64] = "junk";
    EXPECT_FALSE(DlgDirSelect(dialog, buffer, kListId));
    EXPECT_STREQ(buffer, "");
    DestroyWindow(dialog);
  });
}

TEST_F(DlgDirTest, RealListBoxShowsDirectoriesAndDrivesInBrackets) {
  inTask([&] {
    const HWND dialog = makeDirDialog("ListBox");
    ASSERT_NE(dialog, 0);
    char spec[128] = "C:\\WAVES\\*.*";
    ASSERT_TRUE(DlgDirList(dialog, spec, kListId, kPathId, 0xC010));
    const LRESULT count = SendDlgItemMessage(dialog, kListId, LB_GETCOUNT, 0, 0);
    std::vector<std::string> items;
    for (LRESULT i = 0; i < count; ++i) {
      char text[64] = {};
      SendDlgItemMessage(dialog, kListId, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    auto has = [&](const char* s) { return std::find(items.begin(), items.end(), s) != items.end(); };
    EXPECT_TRUE(has("[..]"));
    EXPECT_TRUE(has("[-c-]"));
    // Either spelling of the subdirectory name is accepted.
    EXPECT_TRUE(has("[takes]") || has("[TAKES]"));
    DestroyWindow(dialog);
  });
}

}  // namespace
}  // namespace px::testing
