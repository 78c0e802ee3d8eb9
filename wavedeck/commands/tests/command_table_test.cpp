// The recorder's command table: which commands run in which state, the commands the table
// carries out itself, and the help contexts behind F1.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/app/resources.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/commands/help.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/riff_builder.h"

#include "faderlib/faderlib.h"
#include "platform/core/failures.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/help/winhelp.h"
#include "platform/user/input.h"
#include "platform/user/menus/menus.h"
#include "platform/user/winuser.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace wavedeck {
namespace {

// Where the recorder's main window lies on the screen.
constexpr int kMainX = 30;
constexpr int kMainY = 291;
// The path BuildHelpPath is expected to give on this machine, the module's directory plus the help
// file's name. Tests compare WinHelp's file argument against it.
constexpr char kHelpFile[] = "C:\\PX4100\\PX-4100.HLP";

// Ids the spy received, in order. It is a function-local static, so it outlives each inRecorder
// run, and SetUp clears it.
std::vector<UINT>& reached() {
  static std::vector<UINT> ids;
  return ids;
}
// A CommandHandler that only records its id. Plugged in with SetCommandHandler, it shows whether
// OnCommand let a command through its gate.
void spy(HWND, UINT id, LPARAM) { reached().push_back(id); }

// One queued message as takePosted returns it, without its window or time.
struct PostedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The messages posted to a window, taken off its queue (a pending paint is done instead).
std::vector<PostedMessage> takePosted(HWND window) {
  std::vector<PostedMessage> posted;
  MSG msg;
  // With a null window, every message of the thread is taken; some tests use this to drain the
  // whole queue.
  while (PeekMessage(&msg, window, 0, 0, PM_REMOVE | PM_NOYIELD)) {
    // WM_PAINT stays in the queue until the window is validated, so without ValidateRect this loop
    // would keep finding it and never end.
    if (msg.message == WM_PAINT) {
      ValidateRect(msg.hwnd, nullptr);
      continue;
    }
    posted.push_back({msg.message, msg.wParam, msg.lParam});
  }
  return posted;
}

// 8-bit mono at 22050 Hz is one byte per frame, so nBlockAlign is 1 and the byte rate is 22050 * 1
// = 22050.
PCMWAVEFORMAT monoFormat() {
  PCMWAVEFORMAT format;
  format.wf.nChannels = 1;
  format.wf.nSamplesPerSec = 22050;
  format.wf.nAvgBytesPerSec = 22050;
  format.wf.nBlockAlign = 1;
  format.wBitsPerSample = 8;
  return format;
}

// Each test registers the recorder's module and clears the spy's record. inRecorder then runs the
// test's body inside a started copy of the program.
class CommandsTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // inRecorder copies this module's description by name, so it must be registered before any
    // test starts a copy.
    registerRecorderModule();
    // The spy record is shared by all tests; clearing it keeps one test's ids out of the next.
    reached().clear();
  }

  // Runs `body` in a copy of the recorder: its program state, the recorder's resources, a
  // visible 577 x 183 main window at the recorder's place, the wave store and the documents.
  void inRecorder(std::function<void(HWND)> body) {
    px::testing::ModalScript noModalUi;  // any box or dialog fails the test
    // Set only when winMain ran to its end, body and teardown included. It is checked after
    // runUntilIdle returns.
    bool finished = false;
    // The recorder's registered description under another module and file name, so the test
    // program starts with the recorder's resources but as its own module.
    px::ModuleDescription d = *px::findModuleDescription(std::string(kModuleName));
    d.name = "WDCMD";
    d.fileName = "WDCMD.EXE";
    // finished is captured by reference, so this lambda must run before inRecorder returns;
    // runUntilIdle below ensures that.
    d.winMain = [body, &finished](HINSTANCE instance, HINSTANCE, LPSTR, int) {
      ProgramState& p = program();
      p.instance = instance;
      // The registered message OnSystemPopupCommand posts to a host; the Alt+Space test compares
      // against this value.
      p.iacMessage = RegisterWindowMessage("WAVD_IAC");
      WNDCLASS wc;
      wc.lpfnWndProc = DefWindowProc;
      wc.hInstance = instance;
      wc.lpszClassName = "WDCMDMAIN";
      RegisterClass(&wc);
      // A WS_POPUP window takes screen coordinates. Panel hit tests in the F1 test work in this
      // window's client space.
      p.mainWindow = CreateWindow("WDCMDMAIN", "", WS_POPUP | WS_VISIBLE, kMainX, kMainY, 577, 183, 0, 0, instance, nullptr);
      EXPECT_TRUE(InitWaveStore());
      EXPECT_TRUE(AllocDocumentTable());
      // Fills helpPath in this copy's commandsState; HelpPath() answers it afterwards.
      BuildHelpPath();
      body(p.mainWindow);
      // Teardown runs in the reverse order of setup, after the body returns.
      FreeDocumentTable();
      FreeWaveStore();
      DestroyWindow(p.mainWindow);
      finished = true;
      return 0;
    };
    px::registerModule(d);
    px::startProgram("WDCMD");
    // Drives the started copy until nothing is left to do, so winMain and the body have run when
    // it returns.
    runUntilIdle();
    EXPECT_TRUE(finished);
  }

  // A wave document read from a file, with `frames` frames and frames 2..5 selected.
  static Document& openWaveDocument(DWORD frames) {
    const UINT buffer = CreateWaveBuffer(monoFormat(), frames, FALSE);
    // Zero means no buffer was made.
    EXPECT_NE(buffer, 0u);
    // The new document becomes current; the test then takes it through currentDocument.
    EXPECT_TRUE(NewDocument(DOC_WAVE, FALSE, "C:\\SND\\A.WAV"));
    Document& doc = *currentDocument();
    // The document keeps its buffer handle as a WORD, so the UINT handle is narrowed.
    doc.buffer = static_cast<WORD>(buffer);
    // Both ends are frame indexes, inclusive as Select All shows (0 .. frames - 1). A selStart of
    // -1 means no selection.
    doc.selStart = 2;
    doc.selEnd = 5;
    return doc;
  }

  static Document& openMidiDocument() {
    EXPECT_TRUE(NewDocument(DOC_MIDI, FALSE, "C:\\SND\\B.MID"));
    return *currentDocument();
  }

  // CF_WAVE with a 64-byte block that is never filled; the gate only asks whether that format is
  // on the clipboard. Once set, the clipboard owns the block.
  static void putWaveOnClipboard(HWND owner) {
    OpenClipboard(owner);
    EmptyClipboard();
    HGLOBAL image = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 64);
    SetClipboardData(CF_WAVE, image);
    CloseClipboard();
  }

  // Leaves no format on the clipboard, which is the situation of the EmptyClipboard column.
  static void emptyClipboard(HWND owner) {
    OpenClipboard(owner);
    EmptyClipboard();
    CloseClipboard();
  }
};

// --- Gates -----------------------------------------------------------------------------------

enum class Situation { Idle, Playing, Recording, Dragging, NoDocument, Midi, NoSelection, EmptyClipboard };
// In column order: character k of a row's string belongs to kSituations[k].
constexpr Situation kSituations[] = {Situation::Idle,       Situation::Playing, Situation::Recording,
                                     Situation::Dragging,   Situation::NoDocument, Situation::Midi,
                                     Situation::NoSelection, Situation::EmptyClipboard};

// Every id is tried in every situation with the spy plugged in. Reaching the spy and
// IsCommandAccepted must both match the row's character.
TEST_F(CommandsTest, EachCommandRunsOnlyInTheStatesItsGateAccepts) {
  // Columns: idle, playing, recording, dragging, no document, MIDI, no selection, empty
  // clipboard. Idle is a wave document from a file with a selection, CF_WAVE on the
  // clipboard and the edit view open.
  struct Row {
    UINT id;
    const char* reached;
  };
  // For example, 1077 "10010011" runs when idle, dragging, without a selection and with an empty
  // clipboard. It is refused while playing or recording, with no document and with a MIDI
  // document. Idle passes every gate bit, so an all-zero row can only be an id without an entry.
  // 5100 and 5133 lie just outside the window list's 5101..5132.
  const Row rows[] = {
      {101, "11111111"},  {102, "11111111"},  {107, "11111111"},  {109, "11111111"},
      {999, "11111111"},  {1010, "10001111"}, {1020, "10001111"}, {1050, "10001111"},
      {1060, "11111111"}, {1070, "11111111"}, {1072, "11111111"}, {1073, "10011111"},
      {1075, "11111111"}, {1076, "11110111"}, {1077, "10010011"}, {1080, "11111111"},
      {1081, "11111111"}, {1100, "11111111"}, {1102, "11111111"}, {2010, "10000011"},
      {2020, "10000001"}, {2030, "10000011"}, {2041, "10010010"}, {2042, "10010011"},
      {2043, "10000001"}, {2044, "10010011"}, {2050, "10000001"}, {2070, "10000001"},
      {2075, "10010011"}, {2080, "10010011"}, {2120, "10000011"}, {2140, "10000011"},
      {2150, "10000011"}, {2160, "10000011"}, {3010, "10010011"}, {3020, "10010011"},
      {3080, "10010011"}, {3104, "10010011"}, {3130, "10010011"}, {4000, "10101111"},
      {4003, "10101111"}, {4004, "11111111"}, {4007, "11111111"}, {5000, "11111111"},
      {5101, "10011111"}, {5132, "10011111"}, {61456, "11111111"}, {61536, "11111111"},
      {108, "00000000"},  {2140 + 1, "00000000"}, {3070, "00000000"}, {5100, "00000000"},
      {5133, "00000000"}, {61728, "00000000"},
  };
  for (std::size_t column = 0; column < std::size(kSituations); ++column) {
    const Situation situation = kSituations[column];
    inRecorder([&](HWND main) {
      Document* doc = nullptr;
      if (situation == Situation::Midi) {
        doc = &openMidiDocument();
      } else if (situation != Situation::NoDocument) {
        doc = &openWaveDocument(100);
      }
      // This column keeps the wave document and only clears its selection.
      if (situation == Situation::NoSelection) doc->selStart = -1;
      if (situation == Situation::EmptyClipboard) {
        emptyClipboard(main);
      } else {
        putWaveOnClipboard(main);
      }
      program().playing = situation == Situation::Playing;
      program().recording = situation == Situation::Recording;
      // The edit view is open in every column, so GATE_EDIT_VIEW_OPEN never refuses here.
      editView().open = TRUE;
      editView().dragging = situation == Situation::Dragging ? TRUE : FALSE;

      // Every row's handler is the spy before any row runs, so no real command changes the state
      // the later rows see.
      for (const Row& row : rows) SetCommandHandler(row.id, spy);
      for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "command " << row.id << " in column " << column);
        reached().clear();
        // OnCommand answers 0 whether or not the command ran.
        EXPECT_EQ(OnCommand(main, row.id, 0), 0);
        const bool expected = row.reached[column] == '1';
        EXPECT_EQ(!reached().empty(), expected);
        EXPECT_EQ(IsCommandAccepted(row.id), expected);
      }
      program().playing = FALSE;
      program().recording = FALSE;
    });
  }
}

// Gates that look past "a document exists": whether there is a buffer, wave versus MIDI, and
// whether the document was read from a file.
TEST_F(CommandsTest, EffectsRestoreAndFileInformationNeedTheDocumentTheyWorkOn) {
  enum class Doc { None, WaveFromFile, WaveWithoutBuffer, NewWave, EmbeddedWave, Midi };
  struct Case {
    Doc doc;
    UINT id;
    bool reached;
  };
  // 1077 is refused for the new and the embedded wave documents although both have a buffer, as
  // GATE_RESTORABLE describes. 1076 runs even for a MIDI document.
  const Case cases[] = {
      {Doc::None, 3020, false},         {Doc::None, 3130, false},         {Doc::None, 1077, false},
      {Doc::None, 1076, false},         {Doc::WaveWithoutBuffer, 3010, false}, {Doc::WaveWithoutBuffer, 3100, false},
      {Doc::WaveFromFile, 3010, true},  {Doc::WaveFromFile, 1077, true},  {Doc::WaveFromFile, 1076, true},
      {Doc::NewWave, 1077, false},      {Doc::NewWave, 3020, true},       {Doc::EmbeddedWave, 1077, false},
      {Doc::Midi, 1077, false},         {Doc::Midi, 3020, false},         {Doc::Midi, 1076, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "command " << c.id << " document " << static_cast<int>(c.doc));
    inRecorder([&](HWND main) {
      switch (c.doc) {
        case Doc::None:
          break;
        case Doc::WaveFromFile:
          openWaveDocument(10);
          break;
        case Doc::WaveWithoutBuffer:
          // A buffer handle of 0 counts as no buffer, so effects are refused.
          openWaveDocument(10).buffer = 0;
          break;
        case Doc::NewWave:
          openWaveDocument(10).isNew = 1;
          break;
        case Doc::EmbeddedWave:
          openWaveDocument(10).isEmbedded = 1;
          break;
        case Doc::Midi:
          openMidiDocument();
          break;
      }
      // Only this case's id is spied, so a case that passes its gate reaches the spy and not the
      // real command.
      SetCommandHandler(c.id, spy);
      reached().clear();
      OnCommand(main, c.id, 0);
      EXPECT_EQ(!reached().empty(), c.reached);
    });
  }
}

TEST_F(CommandsTest, AHandlerPluggedInReplacesTheTablesOwnUntilItIsTakenOut) {
  // The task list is not installed on this machine: its start fails with a box.
  px::testing::ModalScript script;
  // Needed because the table's own launch handler runs once the spy is taken out.
  script.answerBox("Cannot execute this file.", IDOK);
  inRecorder([](HWND main) {
    // The first replacement answers the table's own handler.
    EXPECT_EQ(SetCommandHandler(CMD_TASK_LIST, spy), &OnLaunchCommand);
    OnCommand(main, CMD_TASK_LIST, 0);
    EXPECT_EQ(reached(), std::vector<UINT>{CMD_TASK_LIST});
    // A null handler restores OnLaunchCommand and answers the spy it replaced. The next command
    // starts nothing here and shows the box, so the spy's record stays at one.
    EXPECT_EQ(SetCommandHandler(CMD_TASK_LIST, nullptr), &spy);
    OnCommand(main, CMD_TASK_LIST, 0);
    EXPECT_EQ(reached().size(), 1u);
    // A command without a handler is accepted and does nothing.
    ASSERT_TRUE(FindCommand(CMD_NOTHING));
    EXPECT_EQ(FindCommand(CMD_NOTHING)->handler, nullptr);
    EXPECT_EQ(OnCommand(main, CMD_NOTHING, 0), 0);
  });
  // One WinExec only: the run with the spy started nothing.
  EXPECT_EQ(log().count("winexec"), 1u);
}

// An effect that overwrites the first frames of the current document's buffer, noting where
// the buffer's frames lay when it ran.
StorageKind& storageSeenByEffect() {
  // Starts as Free so a test can tell whether the effect ran at all; tests reset it before each
  // run.
  static StorageKind kind = StorageKind::Free;
  return kind;
}
void overwritingEffect(HWND, UINT, LPARAM) {
  const UINT buffer = currentDocument()->buffer;
  storageSeenByEffect() = WaveBufferStorage(buffer);
  // Four frames of 255; in 8-bit mono a frame is one byte.
  const BYTE loud[4] = {255, 255, 255, 255};
  OpenWaveBuffer(buffer);
  WriteFramesAt(buffer, 0, 4, loud);
  CloseWaveBuffer(buffer);
}

// The whole file as a string of bytes, for a byte-for-byte comparison with what was written.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CommandsTest, AnEffectOnASelectionOfAFileOpenedInPlaceWorksOnACopyAndLeavesTheFileAlone) {
  // A 16-frame 8-bit mono wave file.
  std::vector<BYTE> frames;
  // Frames 128..143, each different, so a read shows which frames the effect changed.
  for (int i = 0; i < 16; ++i) frames.push_back(static_cast<BYTE>(128 + i));
  const std::vector<BYTE> wave = testing::pcmWave(1, 22050, 8, frames);
  // The host directory behind the machine's C:\SND, where LoadWaveFile then finds the file.
  std::filesystem::create_directories(hostPath("C/SND"));
  testing::writeBytes(hostPath("C/SND/A.WAV"), wave);

  storageSeenByEffect() = StorageKind::Free;
  inRecorder([](HWND main) {
    const UINT buffer = LoadWaveFile(main, "C:\\SND\\A.WAV");
    ASSERT_NE(buffer, 0u);
    // An in-place buffer is the precondition for the copy this test checks.
    ASSERT_EQ(WaveBufferStorage(buffer), StorageKind::InPlace);
    ASSERT_TRUE(NewDocument(DOC_WAVE, FALSE, "C:\\SND\\A.WAV"));
    currentDocument()->buffer = static_cast<WORD>(buffer);
    // Without a selection CMD_AMPLIFY is not copied (next test); selection 0..7 is what forces the
    // copy here.
    currentDocument()->selStart = 0;
    currentDocument()->selEnd = 7;

    SetCommandHandler(CMD_AMPLIFY, overwritingEffect);
    OnCommand(main, CMD_AMPLIFY, 0);
    // The buffer preparation swapped the document's buffer for the copy before the handler ran.
    const UINT copy = currentDocument()->buffer;
    EXPECT_NE(copy, buffer);
    EXPECT_NE(WaveBufferStorage(copy), StorageKind::InPlace);
    EXPECT_EQ(WaveBufferStorage(buffer), StorageKind::Free);  // the in-place record was given back
    // The copy keeps all 16 frames, not only the selected ones.
    EXPECT_EQ(WaveBufferFrames(copy), 16u);
    BYTE first[5] = {};
    OpenWaveBuffer(copy);
    ReadFramesAt(copy, 0, 5, first);
    CloseWaveBuffer(copy);
    // Frame 0 took the effect's 255. Frame 4 lies past the four frames written and still holds the
    // file's 128 + 4.
    EXPECT_EQ(first[0], 255);
    EXPECT_EQ(first[4], 128 + 4);
  });
  // The handler saw a memory or temp-file buffer, never the in-place one.
  EXPECT_TRUE(storageSeenByEffect() == StorageKind::Memory || storageSeenByEffect() == StorageKind::TempFile)
      << static_cast<int>(storageSeenByEffect());
  // The file on disk is still byte for byte what the test wrote.
  EXPECT_EQ(fileBytes(hostPath("C/SND/A.WAV")), std::string(wave.begin(), wave.end()));
}

// Without a selection a range effect or an echo only reads the document's buffer and writes
// its result to a new one: an in-place buffer is not copied first. Commands that write into the
// buffer whatever the selection still get their copy.
TEST_F(CommandsTest, WholeBufferEffectsReadAFileOpenedInPlaceWithoutCopyingIt) {
  // 16 frames of 130. Only where the buffer lies matters here, not what it holds.
  std::vector<BYTE> frames(16, 130);
  std::filesystem::create_directories(hostPath("C/SND"));
  testing::writeBytes(hostPath("C/SND/A.WAV"), testing::pcmWave(1, 22050, 8, frames));
  struct Case {
    UINT command;
    bool selection;
    bool copied;
  };
  // CMD_STADIUM with selection 2..9 is not copied. CMD_REVERSE with a selection and CMD_SPEED and
  // CMD_REMOVE_NOISE without one are copied.
  const Case cases[] = {{CMD_AMPLIFY, false, false}, {CMD_FADE, false, false},      {CMD_PAN, false, false},
                        {CMD_ECHO, false, false},    {CMD_STADIUM, true, false},    {CMD_REVERSE, true, true},
                        {CMD_SPEED, false, true},    {CMD_REMOVE_NOISE, false, true}};
  for (const Case& c : cases) {
    storageSeenByEffect() = StorageKind::Free;
    inRecorder([&](HWND main) {
      const UINT buffer = LoadWaveFile(main, "C:\\SND\\A.WAV");
      ASSERT_NE(buffer, 0u);
      ASSERT_TRUE(NewDocument(DOC_WAVE, FALSE, "C:\\SND\\A.WAV"));
      currentDocument()->buffer = static_cast<WORD>(buffer);
      if (c.selection) {
        currentDocument()->selStart = 2;
        currentDocument()->selEnd = 9;
      }
      // A captureless lambda converts to the CommandHandler pointer. It only notes where the
      // buffer it found lies.
      SetCommandHandler(c.command, [](HWND, UINT, LPARAM) {
        storageSeenByEffect() = WaveBufferStorage(currentDocument()->buffer);
      });
      OnCommand(main, c.command, 0);
      // commandsState keeps overrides while the instance handle stays the same, so the handler is
      // put back before this copy ends.
      SetCommandHandler(c.command, nullptr);
      // An unchanged buffer handle means no copy was made.
      EXPECT_EQ(currentDocument()->buffer == buffer, !c.copied) << c.command;
      CloseDocument(currentDocumentIndex());
    });
    // Checked after the run: a command that was not copied found its buffer still in place.
    EXPECT_EQ(storageSeenByEffect() == StorageKind::InPlace, !c.copied) << c.command;
  }
}

TEST_F(CommandsTest, ALaterCopyOfTheRecorderInTheSameTaskStartsWithTheTablesOwnHandlers) {
  // The task list is not installed on this machine: its start fails with a box, whose texts
  // the made-up instance below cannot load.
  px::testing::ModalScript script;
  script.answerBox("", IDOK);
  inRecorder([](HWND main) {
    SetCommandHandler(CMD_TASK_LIST, spy);
    // Highlights a plain item, so this copy's state remembers CMD_AMPLIFY.
    OnMenuSelect(main, CMD_AMPLIFY, MAKELONG(MF_HILITE, 0x100));
    const HINSTANCE first = program().instance;
    // A different instance handle makes commandsState start afresh. The remembered item returns to
    // MENU_ITEM_NONE and the spy override is dropped.
    program().instance = static_cast<HINSTANCE>(first + 1);  // the next copy's data segment
    EXPECT_EQ(RememberedMenuItem(), MENU_ITEM_NONE);
    // With the override gone, OnLaunchCommand runs and fails into the scripted box, so the spy
    // sees nothing.
    OnCommand(main, CMD_TASK_LIST, 0);
    EXPECT_TRUE(reached().empty());
    // Put back before the copy ends; the state is then rebuilt once more for this instance on its
    // next use.
    program().instance = first;
  });
  // One WinExec, from the table's own handler under the changed instance.
  EXPECT_EQ(log().count("winexec"), 1u);
}

// --- Commands the table carries out ------------------------------------------------------------

TEST_F(CommandsTest, SelectAllCoversTheBufferAndLeavesAnEmptyBufferWithoutSelection) {
  inRecorder([](HWND main) {
    Document& doc = openWaveDocument(100);
    doc.selStart = -1;
    // 100 frames gives 0 .. frames - 1, that is 0..99.
    OnCommand(main, CMD_SELECT_ALL, 0);
    EXPECT_EQ(doc.selStart, 0);
    EXPECT_EQ(doc.selEnd, 99);
    // Select None sets selStart back to -1 and passes the old selEnd through.
    OnCommand(main, CMD_SELECT_NONE, 0);
    EXPECT_EQ(doc.selStart, -1);

    // Zero frames: selectAll stops before frames - 1, which would wrap around in a DWORD, and
    // keeps selStart at -1.
    Document& empty = openWaveDocument(0);
    empty.selStart = -1;
    OnCommand(main, CMD_SELECT_ALL, 0);
    EXPECT_EQ(empty.selStart, -1);
  });
}

TEST_F(CommandsTest, AltSpaceAsksTheHostOrOpensTheSystemMenuOfTheIconOrClicksTheSystemButton) {
  inRecorder([](HWND main) {
    ProgramState& p = program();
    // An invisible second window of the test's class, used as the host that receives the IAC
    // message.
    HWND host = CreateWindow("WDCMDMAIN", "host", WS_POPUP, 0, 0, 10, 10, 0, 0, p.instance, nullptr);

    // Normal: a press and a release on the panel's system button.
    takePosted(main);
    // Neither hosted nor iconic: the two mouse messages are posted, not sent, so they wait for
    // takePosted.
    OnCommand(main, CMD_SYSTEM_POPUP, 0);
    auto posted = takePosted(main);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(posted[0].wParam, MK_LBUTTON);
    // MAKELONG puts x in the low word and y in the high word.
    EXPECT_EQ(posted[0].lParam, MAKELONG(38, 23));
    EXPECT_EQ(posted[1].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(posted[1].lParam, MAKELONG(38, 23));

    // Iconic: the icon's system menu through the keyboard.
    ShowWindow(main, SW_MINIMIZE);
    takePosted(main);
    OnCommand(main, CMD_SYSTEM_POPUP, 0);
    posted = takePosted(main);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(posted[0].wParam, SC_KEYMENU);
    // 32 is the space character that SC_KEYMENU is given.
    EXPECT_EQ(posted[0].lParam, 32);

    // Hosted (iconic or not): WAVD_IAC 23 to the host, nothing to itself.
    p.hosted = TRUE;
    // The window is still minimized from above, so this also shows that hosted wins over iconic.
    p.hostWindow = host;
    takePosted(host);
    OnCommand(main, CMD_SYSTEM_POPUP, 0);
    EXPECT_TRUE(takePosted(main).empty());
    posted = takePosted(host);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, p.iacMessage);
    // IAC_SYSMENU, which the header gives as 23.
    EXPECT_EQ(posted[0].wParam, 23u);
    EXPECT_EQ(posted[0].lParam, 0);

    // Hosted before the host named its window: nobody to ask, nothing posted anywhere.
    p.hostWindow = 0;
    // A null window drains the whole thread's queue, so the later check covers every window.
    takePosted(0);
    OnCommand(main, CMD_SYSTEM_POPUP, 0);
    EXPECT_TRUE(takePosted(0).empty());
    DestroyWindow(host);
  });
}

TEST_F(CommandsTest, MenuKeysOfTheEditViewClickTheCentreOfTheirHotSpotWhileNothingPlays) {
  inRecorder([](HWND main) {
    const HINSTANCE instance = program().instance;
    for (const char* name : {"Pro", "ProMenu"}) {
      WNDCLASS wc;
      wc.lpfnWndProc = DefWindowProc;
      wc.hInstance = instance;
      wc.lpszClassName = name;
      RegisterClass(&wc);
    }
    HWND pro = CreateWindow("Pro", "", WS_CHILD | WS_VISIBLE, 70, 7, 324, 173, main, 0, instance, nullptr);
    HWND menuBar = CreateWindow("ProMenu", "", WS_CHILD | WS_VISIBLE, 3, 1, 318, 18, pro, 0, instance, nullptr);
    editView().open = TRUE;
    // Integer centres of kViewMenuHotSpots: ((0+30)/2, (0+17)/2) = (15, 8), then (29+58)/2 = 43,
    // (57+94)/2 = 75 and (93+141)/2 = 117.
    const POINT centres[] = {{15, 8}, {43, 8}, {75, 8}, {117, 8}};
    for (UINT k = 0; k < 4; ++k) {
      takePosted(menuBar);
      // 4000..4003 map to hot spots 0..3; the clicks are posted to the menu bar window, not to the
      // main window.
      OnCommand(main, CMD_VIEW_MENU_FILE + k, 0);
      const auto posted = takePosted(menuBar);
      ASSERT_EQ(posted.size(), 2u);
      EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
      EXPECT_EQ(posted[0].lParam, MAKELONG(centres[k].x, centres[k].y));
      EXPECT_EQ(posted[1].message, static_cast<UINT>(WM_LBUTTONUP));
      EXPECT_EQ(posted[1].lParam, MAKELONG(centres[k].x, centres[k].y));
    }
    program().playing = TRUE;
    // Playing refuses the menu keys, as row 4000 of the gate table does ("10101111").
    OnCommand(main, CMD_VIEW_MENU_EDIT, 0);
    EXPECT_TRUE(takePosted(menuBar).empty());
    program().playing = FALSE;
    editView().open = FALSE;
    // With the edit view closed the gate refuses as well, so nothing is posted.
    OnCommand(main, CMD_VIEW_MENU_EDIT, 0);
    EXPECT_TRUE(takePosted(menuBar).empty());
  });
}

TEST_F(CommandsTest, SystemCommandsOfThePanelPopupArePostedToTheMainWindow) {
  inRecorder([](HWND main) {
    for (UINT id : {CMD_SC_MOVE, CMD_SC_MINIMIZE, CMD_SC_CLOSE}) {
      takePosted(main);
      // lParam is passed through unchanged with the same id.
      OnCommand(main, id, 1234);
      const auto posted = takePosted(main);
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_SYSCOMMAND));
      EXPECT_EQ(posted[0].wParam, id);
      EXPECT_EQ(posted[0].lParam, 1234);
    }
  });
}

TEST_F(CommandsTest, TaskListCdPlayerAndMixerAreStartedByNameShownNormally) {
  // None of the three is installed on this machine: each start fails with a box.
  px::testing::ModalScript script;
  // Three boxes, one per failed start.
  script.answerBox("Cannot execute this file.", IDOK, 3);
  inRecorder([](HWND main) {
    OnCommand(main, CMD_TASK_LIST, 0);
    OnCommand(main, CMD_CD_PLAYER, 0);
    OnCommand(main, CMD_MIXER, 0);
  });
  const auto execs = log().ofKind("winexec");
  ASSERT_EQ(execs.size(), 3u);
  // The task list goes by bare name; the other two are prefixed with ProgramDirectory(), which
  // ends in a backslash.
  EXPECT_EQ(execs[0]["cmdline"], "taskman");
  EXPECT_EQ(execs[1]["cmdline"], "C:\\PX4100\\DISCDECK.EXE");
  EXPECT_EQ(execs[2]["cmdline"], "C:\\PX4100\\PXMIXER.EXE");
  for (const auto& exec : execs) EXPECT_EQ(exec.number("show"), SW_SHOWNORMAL);
}

// A program that does not start is told, as the CD player tells it of its siblings: "Cannot
// execute this file." with a detail naming which one.
TEST_F(CommandsTest, AProgramThatDoesNotStartShowsCannotExecuteThisFile) {
  struct Case {
    UINT command;
    const char* name;
    long detail;
  };
  for (const Case& c : {Case{CMD_TASK_LIST, "task list", 1}, Case{CMD_CD_PLAYER, "CD player", 2},
                        Case{CMD_MIXER, "mixer", 3}}) {
    SCOPED_TRACE(c.name);
    log().clear();
    // Every WinExec is made to fail, so the box appears whether or not the program exists.
    px::failures().arm("kernel.winexec", px::FailureRule::always(2));
    {
      px::testing::ModalScript script;
      script.answerBox("Cannot execute this file.", IDOK);
      inRecorder([&](HWND main) { OnCommand(main, c.command, 0); });
      // No box came up besides the scripted one.
      EXPECT_EQ(script.unscripted(), 0);
    }
    // Disarmed only after the copy has ended, so the next case starts with its own rule.
    px::failures().disarm("kernel.winexec");
    const auto boxes = log().ofKind("common.box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].number("text"), 2069);
    EXPECT_EQ(boxes[0].number("caption"), 1001);
    // The detail is the kLaunchDetail value of each program: 1, 2 and 3.
    EXPECT_EQ(boxes[0].number("detail"), c.detail);
    EXPECT_EQ(boxes[0].number("style"), 48);
  }
}

TEST_F(CommandsTest, VolumeButtonsStepTheWaveLineOrTheMidiLineByTheCurrentDocument) {
  inRecorder([](HWND main) {
    // Set up before any mixer volume is read or set here.
    MIXINIT();
    // 30000 on both sides, one in each word of the DWORD.
    const DWORD start = static_cast<DWORD>(MAKELONG(30000, 30000));
    auto volumeOf = [](WORD channel) {
      DWORD v = 0;
      MIXGETVOLUME(channel, &v);
      // The high word first, then the low.
      return std::pair{HIWORD(static_cast<LPARAM>(v)), LOWORD(static_cast<LPARAM>(v))};
    };
    struct Case {
      bool midi;
      int direction;
      std::pair<WORD, WORD> wave, midiLine;
    };
    // Only the current document's line moves: a wave document steps the wave line, a MIDI one the
    // MIDI line, and the other line stays at 30000. The step size comes from VolumeUp and
    // VolumeDown.
    const Case cases[] = {
        {false, +1, {34681, 34681}, {30000, 30000}},
        {false, -1, {25319, 25319}, {30000, 30000}},
        {true, +1, {30000, 30000}, {34681, 34681}},
        {true, -1, {30000, 30000}, {25319, 25319}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "midi " << c.midi << " direction " << c.direction);
      // Each case starts with no document, so the one opened next is current.
      CloseAllDocuments();
      if (c.midi) {
        openMidiDocument();
      } else {
        openWaveDocument(10);
      }
      // Both lines are reset in every case so the untouched one can be checked against the start
      // value.
      MIXSETVOLUME(MIXCH_WAVE, start);
      MIXSETVOLUME(MIXCH_MIDI, start);
      StepVolume(main, c.direction);
      EXPECT_EQ(volumeOf(MIXCH_WAVE), c.wave);
      EXPECT_EQ(volumeOf(MIXCH_MIDI), c.midiLine);
    }
    CloseAllDocuments();
    // With no document, VolumeChannel falls back to the wave line.
    EXPECT_EQ(VolumeChannel(), MIXCH_WAVE);
  });
}

TEST_F(CommandsTest, TheHandedOverCommandLineIsReadOnlyUpToItsBlockAndItsFirstNul) {
  inRecorder([](HWND main) {
    // No file is named: the words begin with a switch, so nothing opens; what matters is that
    // a block without a terminating NUL and a handle that cannot be locked are read safely.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 6);
    // Six bytes and no NUL, so strnlen stops at GlobalSize.
    std::memcpy(GlobalLock(block), "/x y.w", 6);
    GlobalUnlock(block);
    // The handle goes in the low word of lParam, where the handler reads it with LOWORD.
    OnCommand(main, CMD_OPEN_COMMAND_LINE, MAKELONG(block, 0));
    // Freed after the call; the handler already unlocked the block and kept its own std::string.
    GlobalFree(block);
    // A handle no allocation here gave out: GlobalLock fails and the handler returns before
    // reading.
    OnCommand(main, CMD_OPEN_COMMAND_LINE, MAKELONG(0x7FF0, 0));
    EXPECT_EQ(openDocumentCount(), 0);
  });
}

// --- Help ------------------------------------------------------------------------------------

TEST_F(CommandsTest, CommandHelpContextsFollowTheirTable) {
  struct Case {
    int item;
    UINT context;
  };
  // WM_MENUSELECT's submenu values 10, 11 and 12 map like any item. 5100 is not above the
  // window-list bound and gets 0, while 5101 and 5132 get 3400. Ids absent from the table, such as
  // 101 or 4000, get 0.
  const Case cases[] = {
      {10, 3157},    {11, 3253},    {12, 3031},    {1010, 3200},  {1031, 3208},  {1074, 3207},
      {1077, 3210},  {1081, 3156},  {1100, 3157},  {1101, 3157},  {1102, 3157},  {2010, 3250},
      {2041, 3254},  {2044, 3257},  {2110, 3263},  {2090, 3264},  {2130, 3269},  {2160, 3268},
      {3010, 3302},  {3020, 3300},  {3080, 3307},  {3101, 3315},  {3102, 3312},  {3104, 3313},
      {3130, 3309},  {61456, 3151}, {61472, 3152}, {61536, 3153}, {61728, 3150}, {5101, 3400},
      {5132, 3400},  {5100, 0},      {0, 0},       {-1, 0},       {101, 0},      {1060, 0},
      {2140, 0},     {3070, 0},      {4000, 0},    {5000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetCommandHelpContext(c.item), c.context) << "item " << c.item;
}

TEST_F(CommandsTest, F1ShowsTheTopicOfWhatLiesUnderTheCursor) {
  enum class Target { Panel, ProMenu, Pro, ProSel, Elsewhere };
  struct Case {
    Target target;
    POINT client;
    bool midi;
    UINT context;
    const char* file;  // what WinHelp is given
    UINT command;
  };
  const std::string main = kHelpFile;
  const std::string secondary = main + ">hp";
  // "" means the recorder's main help file; ">hp" sends the topic to the secondary window. Context
  // 0 and the ProMenu topics 3028..3031 go to the main file. (200, 50) answers 3005, the right
  // meter, but 3000 with a MIDI document, since the MIDI progress field is tested before the field
  // list.
  const Case cases[] = {
      {Target::Panel, {500, 130}, false, 3020, ">hp", HELP_CONTEXT},    // Play
      {Target::Panel, {456, 130}, false, 3019, ">hp", HELP_CONTEXT},    // Stop wins over Record
      {Target::Panel, {30, 20}, false, 3001, ">hp", HELP_CONTEXT},      // system button
      {Target::Panel, {300, 40}, false, 3009, ">hp", HELP_CONTEXT},     // a time digit
      {Target::Panel, {200, 50}, false, 3005, ">hp", HELP_CONTEXT},     // right meter
      {Target::Panel, {200, 50}, true, 3000, ">hp", HELP_CONTEXT},      // MIDI progress
      {Target::Panel, {200, 80}, true, 3007, ">hp", HELP_CONTEXT},      // title
      {Target::Panel, {5, 5}, false, 0, "", HELP_INDEX},                // nothing there
      {Target::ProMenu, {10, 5}, false, 3028, "", HELP_CONTEXT},        // File hot spot
      {Target::ProMenu, {120, 5}, false, 3031, "", HELP_CONTEXT},       // Window hot spot
      {Target::ProMenu, {200, 5}, false, 0, "", HELP_INDEX},
      {Target::Pro, {215, 155}, false, 3033, ">hp", HELP_CONTEXT},      // zoom out
      {Target::Pro, {250, 135}, false, 3037, ">hp", HELP_CONTEXT},      // position readout
      {Target::Pro, {100, 60}, false, 3034, ">hp", HELP_CONTEXT},       // the waveform
      {Target::ProSel, {3, 3}, false, 3032, ">hp", HELP_CONTEXT},
      {Target::Elsewhere, {5, 5}, false, 0, "", HELP_INDEX},
  };
  inRecorder([&](HWND mainWindow) {
    const HINSTANCE instance = program().instance;
    for (const char* name : {"Pro", "ProMenu", "ProSel"}) {
      WNDCLASS wc;
      wc.lpfnWndProc = DefWindowProc;
      wc.hInstance = instance;
      wc.lpszClassName = name;
      RegisterClass(&wc);
    }
    // The edit view at (70, 7) of the main window with its menu bar and selection readout.
    HWND pro = CreateWindow("Pro", "", WS_CHILD | WS_VISIBLE, 70, 7, 324, 173, mainWindow, 0, instance, nullptr);
    HWND proMenu = CreateWindow("ProMenu", "", WS_CHILD | WS_VISIBLE, 3, 1, 318, 18, pro, 0, instance, nullptr);
    HWND proSel = CreateWindow("ProSel", "", WS_CHILD | WS_VISIBLE, 3, 118, 100, 10, pro, 0, instance, nullptr);
    // A top-level window of none of the known classes and not the main window, so contextAt
    // answers 0.
    HWND other = CreateWindow("WDCMDMAIN", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, 0, 0, instance, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "context " << c.context << " at " << c.client.x << "," << c.client.y);
      // A MIDI document exists only in the cases that ask for one.
      CloseAllDocuments();
      if (c.midi) openMidiDocument();
      HWND target = mainWindow;
      switch (c.target) {
        case Target::Panel: target = mainWindow; break;
        case Target::ProMenu: target = proMenu; break;
        case Target::Pro: target = pro; break;
        case Target::ProSel: target = proSel; break;
        case Target::Elsewhere: target = other; break;
      }
      // The edit view covers part of the panel; panel cases sit outside it.
      ShowWindow(pro, c.target == Target::Panel ? SW_HIDE : SW_SHOW);
      POINT screen = c.client;
      // The window is found through WindowFromPoint, so the point must land on the target itself.
      // ProSel at (3, 3) lies inside the edit view and is found as its child.
      ClientToScreen(target, &screen);
      SetCursorPos(screen.x, screen.y);
      EXPECT_EQ(GetCursorHelpContext(), c.context);

      // Cleared so each case shows that callHelp sets it.
      program().helpUsed = FALSE;
      OnHelpKey(mainWindow);
      const auto call = px::eventLog().last("winhelp");
      ASSERT_TRUE(call);
      EXPECT_EQ((*call)["file"], std::string(kHelpFile) + c.file);
      EXPECT_EQ(call->number("command"), static_cast<long long>(c.command));
      // HELP_INDEX is given no data; HELP_CONTEXT is given the context.
      EXPECT_EQ(call->number("data"), static_cast<long long>(c.command == HELP_CONTEXT ? c.context : 0));
      EXPECT_TRUE(program().helpUsed);
    }
    DestroyWindow(other);
  });
}

TEST_F(CommandsTest, HelpCommandsOpenTheIndexTheSearchAndHelpOnHelpAndHelpQuitsAtTheEnd) {
  inRecorder([](HWND main) {
    EXPECT_EQ(HelpPath(), kHelpFile);
    // Help is not used yet, so this makes none of the four calls checked below.
    QuitHelp(main);  // help not used yet: nothing to quit
    OnCommand(main, CMD_HELP_CONTENTS, 0);
    OnCommand(main, CMD_HELP_SEARCH, 0);
    OnCommand(main, CMD_HELP_ON_HELP, 0);
    EXPECT_TRUE(program().helpUsed);
    // Help was used, so this makes the one HELP_QUIT call, on the recorder's own file rather than
    // WINHELP.HLP.
    QuitHelp(main);
  });
  const auto calls = log().ofKind("winhelp");
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0]["file"], kHelpFile);
  EXPECT_EQ(calls[0].number("command"), HELP_INDEX);
  EXPECT_EQ(calls[1]["file"], kHelpFile);
  EXPECT_EQ(calls[1].number("command"), HELP_PARTIALKEY);
  EXPECT_EQ(calls[1]["data"], "");
  EXPECT_EQ(calls[2]["file"], "WINHELP.HLP");
  EXPECT_EQ(calls[2].number("command"), HELP_INDEX);
  EXPECT_EQ(calls[3]["file"], kHelpFile);
  EXPECT_EQ(calls[3].number("command"), HELP_QUIT);
}

TEST_F(CommandsTest, F1InAMenuShowsTheHighlightedItemsTopicAndBeepsWhenNothingIsHighlighted) {
  inRecorder([](HWND main) {
    HMENU help = CreatePopupMenu();
    AppendMenu(help, MF_STRING, CMD_HELP_CONTENTS, "&Contents");
    HMENU paste = CreatePopupMenu();
    AppendMenu(paste, MF_STRING, CMD_PASTE_INSERT, "&Insert");
    HMENU window = CreatePopupMenu();
    AppendMenu(window, MF_STRING, 5101, "&1 A.WAV");
    HMENU top = CreatePopupMenu();
    AppendMenu(top, MF_POPUP, help, "&Help");

    struct Case {
      WPARAM wParam;
      WORD flags;
      HMENU menu;
      int remembered;
    };
    // A popup is classified by its first item: CMD_HELP_CONTENTS, CMD_PASTE_INSERT, or anything
    // else such as 5101. 0xFFFF with menu 0 means the menu closed.
    const Case cases[] = {
        {CMD_AMPLIFY, MF_HILITE, top, CMD_AMPLIFY},
        {help, MF_POPUP | MF_HILITE, top, MENU_ITEM_HELP_SUBMENU},
        {paste, MF_POPUP | MF_HILITE, top, MENU_ITEM_PASTE_SUBMENU},
        {window, MF_POPUP | MF_HILITE, top, MENU_ITEM_OTHER_SUBMENU},
        {0, MF_SEPARATOR | MF_HILITE, top, MENU_ITEM_NONE},
        {0, 0xFFFF, 0, MENU_ITEM_NONE},  // the menu closed
    };
    for (const Case& c : cases) {
      OnMenuSelect(main, c.wParam, MAKELONG(c.flags, c.menu));
      EXPECT_EQ(RememberedMenuItem(), c.remembered);
    }

    // Without F1 held, idling in a menu asks for no help.
    OnMenuSelect(main, CMD_AMPLIFY, MAKELONG(MF_HILITE, top));
    OnEnterIdle(main, MSGF_MENU, 0);
    EXPECT_EQ(px::eventLog().count("winhelp"), 0u);

    // F1 pressed while the menu (or a dialog) idles; the loop idles again while it is held.
    auto pressF1 = [main](WPARAM idleCode) {
      // GetKeyState follows messages as they are taken off the queue, so the key is seen as down
      // only after takePosted drains it.
      px::user::injectKey(VK_F1, true);
      takePosted(0);
      EXPECT_LT(GetKeyState(VK_F1), 0);
      OnEnterIdle(main, idleCode, 0);
      // A second idle while the key is still held gives no second call, because helpKeyServed
      // blocks it.
      OnEnterIdle(main, idleCode, 0);
      px::user::injectKey(VK_F1, false);
      takePosted(0);
      // An idle after the release clears helpKeyServed, so the next press is answered again.
      OnEnterIdle(main, idleCode, 0);
    };
    // The remembered CMD_AMPLIFY gives the first call's 3300.
    pressF1(MSGF_MENU);
    OnMenuSelect(main, help, MAKELONG(MF_POPUP | MF_HILITE, top));
    // The Help submenu in a dialog's idle gives 3157.
    pressF1(MSGF_DIALOGBOX);
    OnMenuSelect(main, 1060, MAKELONG(MF_HILITE, top));  // Exit has no topic: the index
    pressF1(MSGF_MENU);
    const std::size_t beepsBefore = px::eventLog().count("beep");
    // The menu closed, so nothing is remembered and the next press only beeps.
    OnMenuSelect(main, 0, MAKELONG(0xFFFF, 0));
    pressF1(MSGF_MENU);
    // Three calls: amplify, the Help submenu and Exit's index.
    EXPECT_EQ(px::eventLog().count("winhelp"), 3u);
    EXPECT_EQ(px::eventLog().count("beep"), beepsBefore + 1);
    // DestroyMenu also destroys the Help popup attached to top; paste and window were never
    // attached and need their own calls.
    DestroyMenu(top);
    DestroyMenu(paste);
    DestroyMenu(window);
  });
  const auto calls = log().ofKind("winhelp");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0]["file"], kHelpFile);
  EXPECT_EQ(calls[0].number("command"), HELP_CONTEXT);
  EXPECT_EQ(calls[0].number("data"), 3300);
  EXPECT_EQ(calls[1].number("data"), 3157);
  EXPECT_EQ(calls[2].number("command"), HELP_INDEX);
}

}  // namespace
}  // namespace wavedeck
