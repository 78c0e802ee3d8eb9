// The Open and Save As dialogs driven as a person drives them: filters, the directory list,
// drives, typed directories and patterns, multiple selection, the OK order with the hook, the
// buffer that is too small, the existence rules and the caller's template.
#include "platform/commdlg/commdlg.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/testing/filedialog.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>

namespace px::testing {
namespace {

// Three text-and-pattern pairs; the literal's own NUL after the last "\0" ends the list.
constexpr char kWaveAndAll[] = "Wave Files (*.wav)\0*.WAV\0MIDI (*.mid;*.rmi)\0*.MID;*.RMI\0All Files (*.*)\0*.*\0";

using Strings = std::vector<std::string>;

// Every test starts with C:\SND holding a.wav, b.wav, song.mid, readme.txt, the directory takes
// with t1.wav, and the empty directory empty.
class FileDialogTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (const char* name : {"C/SND/A.WAV", "C/SND/B.WAV", "C/SND/SONG.MID", "C/SND/README.TXT", "C/SND/TAKES/T1.WAV"})
      writeFile(name);
    std::filesystem::create_directories(hostPath("C/SND/EMPTY"));
  }

  void writeFile(const std::string& relative) {
    std::filesystem::create_directories(hostPath(relative).parent_path());
    std::ofstream(hostPath(relative)) << "RIFF";
  }

  // The record points into the fixture's 256-byte buffer, starts in C:\SND and shows the first
  // filter, "*.WAV".
  OPENFILENAME record(DWORD flags) {
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kWaveAndAll;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = "C:\\SND";
    ofn.Flags = flags;
    return ofn;
  }

  // Runs the dialog in a task; the directory it leaves current is kept.
  BOOL run(OPENFILENAME& ofn, bool save = false) {
    BOOL result = FALSE;
    runInTask([&] {
      result = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
      // Read in the task right after the call returns, so it shows what OFN_NOCHANGEDIR did or did
      // not restore.
      directoryAfter = currentDirectory();
      error = CommDlgExtendedError();
    });
    return result;
  }

  std::array<char, 256> file{};
  std::string directoryAfter;
  // Starts at a value no call sets, so a check fails if the task never ran.
  DWORD error = 0xDEAD;
  ModalScript script;
};

TEST_F(FileDialogTest, FilterAndDirectoryListNavigateAndTheChoiceIsTheFullPath) {
  char title[16] = {};
  OPENFILENAME ofn = record(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  script.onDialog("FILEOPEN", [](HWND dlg) {
    FileDialog d(dlg);
    EXPECT_EQ(d.files(), (Strings{"a.wav", "b.wav"}));
    EXPECT_EQ(d.directories(), (Strings{"[..]", "[empty]", "[takes]"}));
    EXPECT_EQ(d.directoryShown(), "c:\\snd");
    // The field starts with the first filter's pattern, in the case the record gives it.
    EXPECT_EQ(d.name(), "*.WAV");
    EXPECT_EQ(d.types(), (Strings{"Wave Files (*.wav)", "MIDI (*.mid;*.rmi)", "All Files (*.*)"}));
    EXPECT_TRUE(d.chooseType("MIDI (*.mid;*.rmi)"));
    EXPECT_EQ(d.files(), (Strings{"song.mid"}));
    // Choosing a type shows its pattern because the field held only a pattern.
    EXPECT_EQ(d.name(), "*.MID;*.RMI");
    EXPECT_TRUE(d.chooseType("All Files (*.*)"));
    EXPECT_EQ(d.files(), (Strings{"a.wav", "b.wav", "readme.txt", "song.mid"}));
    EXPECT_TRUE(d.openDirectory("takes"));
    EXPECT_EQ(d.directoryShown(), "c:\\snd\\takes");
    EXPECT_EQ(d.files(), (Strings{"t1.wav"}));
    EXPECT_TRUE(d.select({"t1.wav"}));
    EXPECT_EQ(d.name(), "t1.wav");
    d.ok();
  });
  ASSERT_TRUE(run(ofn));
  EXPECT_STREQ(file.data(), "c:\\snd\\takes\\t1.wav");
  // For "c:\snd\takes\t1.wav" the name starts at 13, and its extension after the dot at 15, so at
  // 16.
  EXPECT_EQ(ofn.nFileOffset, 13);
  EXPECT_EQ(ofn.nFileExtension, 16);
  EXPECT_STREQ(title, "t1.wav");
  // The third type was chosen last, so 1-based it is 3.
  EXPECT_EQ(ofn.nFilterIndex, 3u);
  // Without OFN_NOCHANGEDIR the directory entered in the dialog stays current, in DOS form.
  EXPECT_EQ(directoryAfter, "C:\\SND\\TAKES");
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(log().last("dialog")->get("template"), "FILEOPEN");
}

TEST_F(FileDialogTest, NoChangeDirPutsTheDirectoriesBackAndCancelReportsNoError) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    OPENFILENAME ofn = record(OFN_NOCHANGEDIR);
    script.onDialog("FILEOPEN", [ok](HWND dlg) {
      FileDialog d(dlg);
      EXPECT_TRUE(d.openDirectory("takes"));
      EXPECT_TRUE(d.openDirectory(".."));
      EXPECT_TRUE(d.openDirectory("empty"));
      EXPECT_EQ(d.directoryShown(), "c:\\snd\\empty");
      // From c:\snd\empty, "..\a.wav" resolves to c:\snd\a.wav.
      d.type("..\\a.wav");
      ok ? d.ok() : d.cancel();
    });
    EXPECT_EQ(run(ofn), ok ? TRUE : FALSE);
    // OK and Cancel both restore the directory current before the call, not the initial directory
    // C:\SND.
    EXPECT_EQ(directoryAfter, "C:\\");
    EXPECT_EQ(error, 0u);
    if (ok) {
      EXPECT_STREQ(file.data(), "c:\\snd\\a.wav");
    }
  }
}

TEST_F(FileDialogTest, TypedDirectoriesPatternsAndDrivesAreEntered) {
  std::filesystem::create_directories(hostPath("E/LOOPS"));
  mapDrive('E', hostPath("E"), DRIVE_FIXED);
  writeFile("E/LOOPS/DRUM.WAV");
  OPENFILENAME ofn = record(OFN_PATHMUSTEXIST);
  script.onDialog("FILEOPEN", [](HWND dlg) {
    FileDialog d(dlg);
    // A directory typed alone is entered, and the field goes back to the pattern.
    d.type("takes");
    d.ok();
    EXPECT_EQ(d.directoryShown(), "c:\\snd\\takes");
    EXPECT_EQ(d.name(), "*.WAV");
    d.type("..\\*.mid");
    d.ok();
    EXPECT_EQ(d.directoryShown(), "c:\\snd");
    EXPECT_EQ(d.files(), (Strings{"song.mid"}));
    EXPECT_EQ(d.name(), "*.mid");
    EXPECT_TRUE(d.chooseDrive('e'));
    EXPECT_EQ(d.directoryShown(), "e:\\");
    d.type("loops\\drum.wav");
    d.ok();
  });
  ASSERT_TRUE(run(ofn));
  EXPECT_STREQ(file.data(), "e:\\loops\\drum.wav");
  // The drive and directory entered stay current after OK.
  EXPECT_EQ(directoryAfter, "E:\\");
}

TEST_F(FileDialogTest, ADriveWithoutMediaIsRefusedAndTheDialogStays) {
  mapDrive('A', hostPath("A"), DRIVE_REMOVABLE);
  // The removable drive has no disk, so choosing it brings the "not ready" box, answered OK, and
  // the lists stay in c:\snd.
  setDriveMedia('A', false);
  OPENFILENAME ofn = record(0);
  script.answerBox("not ready", IDOK);
  script.onDialog("FILEOPEN", [](HWND dlg) {
    FileDialog d(dlg);
    EXPECT_TRUE(d.chooseDrive('a'));
    EXPECT_EQ(d.directoryShown(), "c:\\snd");
    EXPECT_EQ(d.files(), (Strings{"a.wav", "b.wav"}));
    d.cancel();
  });
  EXPECT_FALSE(run(ofn));
  EXPECT_EQ(log().count("msgbox"), 1u);
}

TEST_F(FileDialogTest, SeveralNamesGiveTheDirectoryAndTheNames) {
  OPENFILENAME ofn = record(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
  script.onDialog("FILEOPEN", [](HWND dlg) {
    FileDialog d(dlg);
    EXPECT_TRUE(d.select({"a.wav", "b.wav"}));
    EXPECT_EQ(d.name(), "a.wav b.wav");
    d.ok();
  });
  ASSERT_TRUE(run(ofn));
  // nFileOffset 7 points past "c:\snd" and the blank, at the first name.
  EXPECT_STREQ(file.data(), "c:\\snd a.wav b.wav");
  EXPECT_EQ(ofn.nFileOffset, 7);
}

TEST_F(FileDialogTest, ADoubleClickOnAFileIsOkWithThatFile) {
  OPENFILENAME ofn = record(OFN_FILEMUSTEXIST);
  script.onDialog("FILEOPEN", [](HWND dlg) { EXPECT_TRUE(FileDialog(dlg).openFile("b.wav")); });
  ASSERT_TRUE(run(ofn));
  EXPECT_STREQ(file.data(), "c:\\snd\\b.wav");
}

TEST_F(FileDialogTest, AResultThatDoesNotFitActsAsCancelWithBufferTooSmall) {
  struct Case {
    DWORD flags;
    const char* typed;
    std::size_t needed;   // the result and its NUL
  };
  const Case cases[] = {
      {OFN_ALLOWMULTISELECT, "a.wav b.wav", sizeof "c:\\snd a.wav b.wav"},
      {0, "a.wav", sizeof "c:\\snd\\a.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Filled with 'x' so any byte written past the two size bytes shows.
    file.fill('x');
    OPENFILENAME ofn = record(c.flags);
    // One byte short: "c:\snd a.wav b.wav" needs 19 with its NUL, so nMaxFile is 18.
    ofn.nMaxFile = static_cast<DWORD>(c.needed - 1);
    script.onDialog("FILEOPEN", [&](HWND dlg) {
      FileDialog d(dlg);
      d.type(c.typed);
      d.ok();
    });
    EXPECT_FALSE(run(ofn));
    EXPECT_EQ(error, FNERR_BUFFERTOOSMALL);
    // The needed size is read back low byte first.
    EXPECT_EQ(static_cast<unsigned char>(file[0]) | (static_cast<unsigned char>(file[1]) << 8), static_cast<int>(c.needed));
    EXPECT_EQ(file[2], 'x') << "nothing written past the size";
  }
}

TEST_F(FileDialogTest, ExistenceRulesKeepTheDialogOpenWithAMessage) {
  struct Case {
    DWORD flags;
    const char* typed;
    const char* message;    // "" when the name is taken as it is
    const char* result;
  };
  // A missing file under must-exist; a missing name among several; a missing directory under
  // path-must-exist; a new file in an existing directory; a missing directory with no flags, taken
  // as composed; several names without multiple selection.
  const Case cases[] = {
      {OFN_FILEMUSTEXIST, "missing.wav", "File not found", nullptr},
      {OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, "a.wav missing.wav", "File not found", nullptr},
      {OFN_PATHMUSTEXIST, "nodir\\x.wav", "Path does not exist", nullptr},
      {OFN_PATHMUSTEXIST, "new.wav", "", "c:\\snd\\new.wav"},
      {0, "nodir\\x.wav", "", "c:\\snd\\nodir\\x.wav"},
      {0, "a.wav b.wav", "not valid", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    log().clear();
    OPENFILENAME ofn = record(c.flags);
    if (*c.message) script.answerBox(c.message, IDOK);
    script.onDialog("FILEOPEN", [&](HWND dlg) {
      FileDialog d(dlg);
      d.type(c.typed);
      d.ok();
      if (*c.message) {
        EXPECT_TRUE(IsWindow(dlg)) << "the dialog stays after the message";
        // tellUser has given the focus back to the name field.
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, edt1));
        d.cancel();
      }
    });
    EXPECT_EQ(run(ofn), c.result ? TRUE : FALSE);
    EXPECT_EQ(log().count("msgbox"), *c.message ? 1u : 0u);
    if (c.result) {
      EXPECT_STREQ(file.data(), c.result);
    }
  }
}

// The hook's view: what it gets, in order, and what its answers do.
struct HookSeen {
  UINT message;
  WPARAM id;
  WORD code;
};
// Globals, since the hook is a plain function pointer with no context of its own.
std::vector<HookSeen> g_hookSeen;
OPENFILENAME* g_hookRecord = nullptr;
int g_okSwallowed = 0;
std::array<char, 512> g_grownFile{};

UINT recordingHook(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_hookSeen.push_back({msg, 0, 0});
      g_hookRecord = reinterpret_cast<OPENFILENAME*>(lParam);
      // The dialog procedure hands this TRUE back as its WM_INITDIALOG answer.
      return TRUE;
    case WM_COMMAND:
      g_hookSeen.push_back({msg, wParam, HIWORD(lParam)});
      // Returning TRUE for the first OK stops the dialog's own OK step.
      if (wParam == IDOK && g_okSwallowed++ == 0) return TRUE;
      if (wParam == IDOK) {
        // Grown at OK, as a caller with many names does: the dialog must use the new buffer.
        g_hookRecord->lpstrFile = g_grownFile.data();
        g_hookRecord->nMaxFile = static_cast<DWORD>(g_grownFile.size());
      }
      return FALSE;
    case WM_DESTROY:
    case WM_NCDESTROY:
      g_hookSeen.push_back({msg, 0, 0});
      return FALSE;
    default: return FALSE;
  }
}

TEST_F(FileDialogTest, TheHookSeesItsMessagesFirstAndInOrder) {
  g_hookSeen.clear();
  g_okSwallowed = 0;
  g_grownFile.fill(0);
  OPENFILENAME ofn = record(OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT);
  // The result needs 19 bytes, so it fits only in the grown 512-byte buffer.
  ofn.nMaxFile = 8;   // too small for the result: only the grown buffer holds it
  ofn.lpfnHook = recordingHook;
  script.onDialog("FILEOPEN", [](HWND dlg) {
    FileDialog d(dlg);
    EXPECT_TRUE(d.select({"a.wav", "b.wav"}));
    d.ok();
    EXPECT_TRUE(IsWindow(dlg)) << "the hook swallowed the first OK";
    d.ok();
  });
  ASSERT_TRUE(run(ofn));
  // The hook got the caller's record as its WM_INITDIALOG lParam.
  EXPECT_EQ(g_hookRecord, &ofn);
  EXPECT_STREQ(g_grownFile.data(), "c:\\snd a.wav b.wav");
  const std::vector<std::array<long, 3>> expected = {
      {WM_INITDIALOG, 0, 0},
      {WM_COMMAND, lst1, LBN_SELCHANGE},
      {WM_COMMAND, edt1, EN_CHANGE},
      {WM_COMMAND, IDOK, BN_CLICKED},
      {WM_COMMAND, IDOK, BN_CLICKED},
      {WM_DESTROY, 0, 0},
      {WM_NCDESTROY, 0, 0},
  };
  std::vector<std::array<long, 3>> seen;
  // Other WM_COMMAND notices are dropped, so only the selection, the name field's change, the two
  // OKs and the destroy messages are compared.
  for (const HookSeen& s : g_hookSeen)
    if (s.message != WM_COMMAND || s.id == IDOK || (s.id == lst1 && s.code == LBN_SELCHANGE) ||
        (s.id == edt1 && s.code == EN_CHANGE))
      seen.push_back({static_cast<long>(s.message), static_cast<long>(s.id), s.code});
  EXPECT_EQ(seen, expected);
}

// A caller's template with its own controls: the hook answers its Play button by choosing a
// name and posting OK.
constexpr WORD kPlayId = 101;

// The posted OK arrives after the hook returns, passes the hook again and reaches the dialog's OK
// with "b.wav" in the field. Returning TRUE keeps Play from the dialog's own handling.
UINT playingHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && wParam == kPlayId) {
    SetDlgItemText(dialog, edt1, "b.wav");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  return FALSE;
}

// No stc1, cmb2, chx1 or pshHelp: the dialog skips each control it does not find.
DialogDescription callerTemplate() {
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  DialogDescription d;
  d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  d.cx = 200;
  d.cy = 120;
  d.caption = "Open File";
  d.items = {
      {6, 6, 90, 12, static_cast<WORD>(edt1), child | WS_BORDER, "Edit", "", {}},
      {6, 22, 90, 60, static_cast<WORD>(lst1), child | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, "ListBox", "", {}},
      {100, 22, 60, 60, static_cast<WORD>(lst2), child | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, "ListBox", "", {}},
      {6, 90, 90, 40, static_cast<WORD>(cmb1), child | CBS_DROPDOWNLIST, "ComboBox", "", {}},
      {160, 6, 36, 14, IDOK, child | BS_DEFPUSHBUTTON, "Button", "OK", {}},
      {160, 24, 36, 14, IDCANCEL, child, "Button", "Cancel", {}},
      {160, 42, 36, 14, kPlayId, child, "Button", "&Play", {}},
  };
  return d;
}

TEST_F(FileDialogTest, TheCallersTemplateAndItsOwnControlsServeTheHook) {
  ModuleDescription program;
  program.name = "CDLGTEST";
  program.fileName = "CDLGTEST.EXE";
  auto table = std::make_shared<ResourceTable>();
  table->addDialog("MYOPEN", callerTemplate());
  program.resources = table;
  BOOL result = FALSE;
  program.winMain = [&](HINSTANCE instance, HINSTANCE, LPSTR, int) {
    OPENFILENAME ofn = record(OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_FILEMUSTEXIST);
    ofn.hInstance = instance;
    ofn.lpTemplateName = "MYOPEN";
    ofn.lpfnHook = playingHook;
    result = GetOpenFileName(&ofn);
    return 0;
  };
  registerModule(std::move(program));
  script.onDialog("myopen", [](HWND dlg) {
    FileDialog d(dlg);
    EXPECT_EQ(d.files(), (Strings{"a.wav", "b.wav"}));
    EXPECT_TRUE(d.drives().empty()) << "the template has no drive combo";
    char caption[32] = {};
    GetWindowText(dlg, caption, sizeof caption);
    EXPECT_STREQ(caption, "Open File");
    d.press(kPlayId);
  });
  // The program's winMain runs the dialog in its own task; runUntilIdle waits until it has
  // finished.
  ASSERT_NE(startProgram("CDLGTEST"), 0);
  runUntilIdle();
  EXPECT_TRUE(result);
  EXPECT_STREQ(file.data(), "c:\\snd\\b.wav");
  EXPECT_EQ(log().last("dialog")->get("template"), "MYOPEN");
}

TEST_F(FileDialogTest, BadRecordsFailWithTheirExtendedError) {
  struct Case {
    const char* what;
    std::function<void(OPENFILENAME&)> spoil;
    DWORD error;
  };
  // Each case spoils one field of an otherwise good record, and the expected error follows the
  // order of the checks.
  const Case cases[] = {
      {"size", [](OPENFILENAME& o) { o.lStructSize = 12; }, CDERR_STRUCTSIZE},
      {"no buffer", [](OPENFILENAME& o) { o.lpstrFile = nullptr; }, CDERR_INITIALIZATION},
      {"hook flag without hook", [](OPENFILENAME& o) { o.Flags |= OFN_ENABLEHOOK; }, CDERR_NOHOOK},
      {"template flag without name", [](OPENFILENAME& o) { o.Flags |= OFN_ENABLETEMPLATE; o.hInstance = 0x21; },
       CDERR_NOTEMPLATE},
      {"template without instance", [](OPENFILENAME& o) { o.Flags |= OFN_ENABLETEMPLATE; o.lpTemplateName = "X"; },
       CDERR_NOHINSTANCE},
      {"missing template",
       [](OPENFILENAME& o) {
         // A nonzero instance and a name the module lacks reach the resource lookup.
         o.Flags |= OFN_ENABLETEMPLATE;
         o.hInstance = 0x21;
         o.lpTemplateName = "NOSUCH";
       },
       CDERR_FINDRESFAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OPENFILENAME ofn = record(0);
    c.spoil(ofn);
    EXPECT_FALSE(run(ofn));
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(FileDialogTest, SaveAsAsksBeforeReplacingOnlyWithOverwritePrompt) {
  struct Case {
    DWORD flags;
    const char* typed;
    std::vector<int> answers;   // to the replace question, in order
    const char* result;
  };
  // "new" gets the default extension and does not exist, so no question; "takes\t1" gets it too
  // and exists, so it is asked about.
  const Case cases[] = {
      {OFN_OVERWRITEPROMPT, "a.wav", {IDNO, IDYES}, "c:\\snd\\a.wav"},
      {0, "a.wav", {}, "c:\\snd\\a.wav"},
      {OFN_OVERWRITEPROMPT, "new", {}, "c:\\snd\\new.wav"},
      {OFN_OVERWRITEPROMPT, "takes\\t1", {IDYES}, "c:\\snd\\takes\\t1.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    log().clear();
    OPENFILENAME ofn = record(c.flags);
    ofn.lpstrDefExt = "wav";
    for (int answer : c.answers) script.answerBox("already exists", answer);
    script.onDialog("FILESAVE", [&](HWND dlg) {
      FileDialog d(dlg);
      d.type(c.typed);
      // OK is pressed once per queued answer, and at least once: after IDNO the dialog stays and
      // the second OK asks again.
      for (std::size_t i = 0; i < std::max<std::size_t>(c.answers.size(), 1); ++i) d.ok();
    });
    EXPECT_TRUE(run(ofn, true));
    EXPECT_STREQ(file.data(), c.result);
    EXPECT_EQ(log().count("msgbox"), c.answers.size());
    EXPECT_EQ(log().last("dialog")->get("template"), "FILESAVE");
  }
}

TEST_F(FileDialogTest, TheDialogIsOnTheScreenWithItsControls) {
  OPENFILENAME ofn = record(OFN_HIDEREADONLY);
  script.onDialog("FILEOPEN", [this](HWND dlg) {
    using px::gdi::screenPixel;
    RECT r{};
    GetWindowRect(dlg, &r);
    // The built-in 264-unit-wide dialog comes out wider than 300 pixels.
    EXPECT_GT(r.right - r.left, 300);
    // The OK button's face is light grey, the file list's inside white, its frame black.
    RECT ok{};
    GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
    EXPECT_EQ(screenPixel(ok.left + 4, ok.top + 4), RGB(192, 192, 192));
    RECT list{};
    GetWindowRect(GetDlgItem(dlg, lst1), &list);
    EXPECT_EQ(screenPixel(list.left + 30, list.bottom - 4), RGB(255, 255, 255));
    EXPECT_EQ(screenPixel(list.left, list.bottom - 4), RGB(0, 0, 0));
    // OFN_HIDEREADONLY hides the read-only box, and without OFN_SHOWHELP, Help is hidden too.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, chx1)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, pshHelp)));
    std::vector<std::string> drawn;
    // Every drawn text is logged; the labels appear without their '&'.
    for (const LogEntry& entry : log().ofKind("text")) drawn.push_back(entry["text"]);
    for (const char* text : {"File Name:", "a.wav", "b.wav", "[takes]", "c:\\snd", "OK", "Cancel", "Wave Files (*.wav)"})
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), text), drawn.end()) << text << " was drawn";
    px::gdi::writeScreenPng(machineDir() / "open.png");
    FileDialog(dlg).cancel();
  });
  EXPECT_FALSE(run(ofn));
  // The screenshot written must be a real image, larger than 1000 bytes.
  EXPECT_TRUE(std::filesystem::file_size(machineDir() / "open.png") > 1000);
}

}  // namespace
}  // namespace px::testing
