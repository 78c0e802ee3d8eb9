// The clipboard: who may open it, ownership and WM_DESTROYCLIPBOARD, delayed rendering through
// WM_RENDERFORMAT, render-all when the owner is destroyed, format enumeration.
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/tests/recorder.h"

#include <cstring>

namespace px::testing {
namespace {

// Allocates one byte more than the text length so the terminating zero is copied too; the caller
// owns the block until it hands it to SetClipboardData.
HGLOBAL textBlock(const char* text) {
  const HGLOBAL block = GlobalAlloc(0x2002 /* GMEM_MOVEABLE | GMEM_DDESHARE */, static_cast<DWORD>(std::strlen(text) + 1));
  std::strcpy(static_cast<char*>(GlobalLock(block)), text);
  GlobalUnlock(block);
  return block;
}

// Reads a text block back as a string; a null handle or failed lock gives the empty string, so
// tests can compare results without checking the handle first.
std::string textOf(HGLOBAL block) {
  const auto* p = static_cast<const char*>(GlobalLock(block));
  std::string text = p ? p : "";
  GlobalUnlock(block);
  return text;
}

// Fixture whose two windows act as the clipboard owner and a second window that opens or empties
// the clipboard afterwards; windows() must run inside the task that uses them.
class ClipboardTest : public UserTest {
 protected:
  HWND owner = 0;
  HWND other = 0;

  void windows() {
    registerRecorder();
    owner = makeWindow(WS_OVERLAPPED, 0, 0, 100, 100);
    other = makeWindow(WS_OVERLAPPED, 0, 0, 100, 100);
  }
};

TEST_F(ClipboardTest, OneWindowHoldsItOpenAtATime) {
  runInTask([&] {
    windows();
    EXPECT_TRUE(OpenClipboard(owner));
    EXPECT_EQ(GetOpenClipboardWindow(), owner);
    // While one window holds the clipboard open, another window's open is refused.
    EXPECT_FALSE(OpenClipboard(other));
    EXPECT_TRUE(CloseClipboard());
    // A second close fails because nothing is open any more.
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, textBlock("x")), 0);  // not open
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0);
    EXPECT_FALSE(EmptyClipboard());
    // Arms a one-shot failure: the next OpenClipboard fails and the one after it succeeds, so the
    // failure does not persist.
    px::failures().arm("user.clipboard.open", FailureRule::nth(1));
    EXPECT_FALSE(OpenClipboard(other));
    EXPECT_TRUE(OpenClipboard(other));
    CloseClipboard();
  });
  // At least five clipboard calls must appear in the log; the bound is a minimum, not an exact
  // count.
  EXPECT_GE(log().count("clipboard"), 5u);
}

TEST_F(ClipboardTest, ATaskThatEndsWithTheClipboardOpenLeavesItClosed) {
  runInTask([] { EXPECT_TRUE(OpenClipboard(0)); });  // opened without a window, never closed
  // This open succeeds only if the end of the previous task released the clipboard that task left
  // open.
  runInTask([] {
    EXPECT_TRUE(OpenClipboard(0));
    EXPECT_TRUE(CloseClipboard());
  });
}

TEST_F(ClipboardTest, EmptyingTellsThePreviousOwnerAtOnceAndFreesItsData) {
  runInTask([&] {
    windows();
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    const HGLOBAL first = textBlock("first");
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    CloseClipboard();
    EXPECT_EQ(GetClipboardOwner(), owner);
    EXPECT_TRUE(only(WM_DESTROYCLIPBOARD).empty());

    // Set inside the handler, so it records whether the old owner still held ownership when
    // WM_DESTROYCLIPBOARD arrived, that is, before EmptyClipboard handed ownership over.
    bool toldBeforeReturn = false;
    override() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (msg == WM_DESTROYCLIPBOARD && hwnd == owner) toldBeforeReturn = GetClipboardOwner() == owner;
      // Returning false leaves the message to the recorder's normal handling, so it still appears
      // in the log checked below.
      return false;
    };
    ASSERT_TRUE(OpenClipboard(other));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(toldBeforeReturn);
    ASSERT_EQ(only(WM_DESTROYCLIPBOARD).size(), 1u);
    EXPECT_EQ(only(WM_DESTROYCLIPBOARD)[0].hwnd, owner);
    // A size of zero means the handle no longer refers to a live block.
    EXPECT_EQ(GlobalSize(first), 0u);  // freed by the clipboard
    EXPECT_EQ(GetClipboardOwner(), other);
    EXPECT_EQ(CountClipboardFormats(), 0);
    // Emptying again tells the opener itself.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(only(WM_DESTROYCLIPBOARD).back().hwnd, other);
    CloseClipboard();
  });
}

TEST_F(ClipboardTest, DelayedFormatsAreRenderedByTheOwnerOnDemand) {
  runInTask([&] {
    windows();
    override() = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
      // Only the owner renders; any other window or message falls through to the default handling.
      if (msg != WM_RENDERFORMAT || hwnd != owner) return false;
      // Rendering needs no OpenClipboard.
      SetClipboardData(wParam, textBlock(wParam == CF_TEXT ? "rendered" : "oem"));
      *result = 0;
      return true;
    };
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // A null handle announces the format for delayed rendering: nothing is stored yet and the call
    // returns 0.
    EXPECT_EQ(SetClipboardData(CF_TEXT, 0), 0);
    SetClipboardData(CF_OEMTEXT, 0);
    // Self-paste: the owner holding the clipboard open asks for its own delayed format.
    const HGLOBAL own = GetClipboardData(CF_OEMTEXT);
    EXPECT_EQ(textOf(own), "oem");
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

    ASSERT_TRUE(OpenClipboard(other));
    const HGLOBAL data = GetClipboardData(CF_TEXT);
    EXPECT_EQ(textOf(data), "rendered");
    // Asking again returns the same handle, and the log below holds only two WM_RENDERFORMAT
    // messages, one per format.
    EXPECT_EQ(GetClipboardData(CF_TEXT), data);  // rendered once
    // CF_WAVE was never announced, so nothing is rendered or returned for it.
    EXPECT_EQ(GetClipboardData(CF_WAVE), 0);
    CloseClipboard();
    const auto renders = only(WM_RENDERFORMAT);
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[0].wParam, CF_OEMTEXT);
    EXPECT_EQ(renders[1].wParam, CF_TEXT);
    // WM_RENDERFORMAT carries the format in wParam and 0 in lParam.
    EXPECT_EQ(renders[1].lParam, 0);
    // Outside rendering, a closed clipboard refuses data.
    EXPECT_EQ(SetClipboardData(CF_TEXT, textBlock("late")), 0);
  });
}

TEST_F(ClipboardTest, DestroyedOwnerRendersAllFormatsBeforeItGoes) {
  runInTask([&] {
    windows();
    // The owner answers WM_RENDERALLFORMATS by rendering only CF_TEXT, leaving the registered
    // format and CF_BITMAP unrendered.
    override() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
      if (msg != WM_RENDERALLFORMATS || hwnd != owner) return false;
      // The window must still be valid while it renders, which is why this message comes before
      // WM_DESTROY.
      EXPECT_TRUE(IsWindow(hwnd));
      SetClipboardData(CF_TEXT, textBlock("all"));  // renders one of its two formats
      *result = 0;
      return true;
    };
    const UINT native = RegisterClipboardFormat("Native");
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, 0);
    SetClipboardData(native, 0);
    SetClipboardData(CF_BITMAP, 0);
    CloseClipboard();
    // Clearing the log makes messagesOf(owner) start with what DestroyWindow sends.
    received().clear();
    DestroyWindow(owner);
    const auto messages = messagesOf(owner);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], WM_RENDERALLFORMATS);
    EXPECT_EQ(messages[1], WM_DESTROY);
    // Ownership ends with the window.
    EXPECT_EQ(GetClipboardOwner(), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(native));  // never rendered: gone
    ASSERT_TRUE(OpenClipboard(other));
    EXPECT_EQ(textOf(GetClipboardData(CF_TEXT)), "all");
    CloseClipboard();
    // A window that owns nothing delayed is destroyed without the message.
    DestroyWindow(other);
    // The count stays at one because other never announced any delayed format.
    EXPECT_EQ(only(WM_RENDERALLFORMATS).size(), 1u);
  });
}

TEST_F(ClipboardTest, FormatsEnumerateInTheOrderSetAndRegisteredNamesAreShared) {
  UINT native = 0;
  runInTask([&] {
    windows();
    native = RegisterClipboardFormat("Native");
    // Registered formats are numbered from 0xC000 upward, and names match regardless of case, so
    // "NATIVE" gets the same number.
    EXPECT_GE(native, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("NATIVE"), native);
    EXPECT_NE(RegisterClipboardFormat("OwnerLink"), native);
    char name[32];
    // The name comes back in the spelling first registered, and the return value is its length:
    // six characters for "Native".
    EXPECT_EQ(GetClipboardFormatName(native, name, sizeof name), 6);
    EXPECT_STREQ(name, "Native");
    // Predefined formats have no registered name, so the lookup returns 0.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(native, textBlock("n"));
    SetClipboardData(CF_TEXT, textBlock("t"));
    SetClipboardData(CF_WAVE, 0);
    SetClipboardData(CF_TEXT, textBlock("t2"));  // replaces, keeps its place
    // Three formats, not four: the second CF_TEXT replaces the first, and CF_WAVE counts although
    // it is only announced.
    EXPECT_EQ(CountClipboardFormats(), 3);
    std::vector<UINT> order;
    // Enumeration starts from 0; each call returns the format after the one given, and 0 ends the
    // walk.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) order.push_back(f);
    EXPECT_EQ(order, (std::vector<UINT>{native, CF_TEXT, CF_WAVE}));
    CloseClipboard();
    EXPECT_EQ(EnumClipboardFormats(0), 0u);  // only while open
  });
  // A new task gets the number registered earlier, so registered names are shared across tasks.
  runInTask([&] { EXPECT_EQ(RegisterClipboardFormat("native"), native); });
}

TEST_F(ClipboardTest, EmptyingFreesAPicturesMetafileWithItsBlockAndABitmap) {
  runInTask([&] {
    windows();
    // Records a metafile holding one SetMapMode call, only to obtain a real metafile handle.
    const HDC recorder = CreateMetaFile(nullptr);
    SetMapMode(recorder, MM_ANISOTROPIC);
    const HMETAFILE metafile = CloseMetaFile(recorder);
    ASSERT_NE(metafile, 0);
    // Builds the picture block by hand; its last two bytes hold the metafile handle, low byte
    // first, and the checks below expect emptying to free that metafile along with the block.
    const HGLOBAL picture = GlobalAlloc(0x2002 /* GMEM_MOVEABLE | GMEM_DDESHARE */, 8);
    auto* bytes = static_cast<BYTE*>(GlobalLock(picture));
    const BYTE fields[8] = {MM_ANISOTROPIC, 0, 0x10, 0x04, 0x10, 0x04, LOBYTE(metafile), HIBYTE(metafile)};
    std::memcpy(bytes, fields, sizeof fields);
    GlobalUnlock(picture);
    const HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);

    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_METAFILEPICT, picture);
    SetClipboardData(CF_BITMAP, bitmap);
    // Emptying while the same window still owns the clipboard frees both entries at once.
    ASSERT_TRUE(EmptyClipboard());
    CloseClipboard();
    EXPECT_EQ(GlobalSize(picture), 0u);
    EXPECT_EQ(GlobalSize(metafile), 0u);
    BITMAP info{};
    // GetObject returning 0 shows the bitmap was deleted.
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), 0);
  });
}

}  // namespace
}  // namespace px::testing
