// The 32 document slots: where a new document goes, which one is current after a close, the
// untitled numbers and what a reused slot still holds.
#include "wavedeck/documents/tests/documents_fixture.h"

#include "platform/user/dialogs/dialogs.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"

#include <algorithm>
#include <cstring>

namespace wavedeck::testing {
namespace {

constexpr int kTooManyFiles = 2024;
constexpr UINT kNew = 1010;
constexpr UINT kOpen = 1020;

class SlotsTest : public DocumentsTest {
 protected:
  // All 32 slots filled, then every one but KEEP closed, and CURRENT made current.
  static void keepOnly(const std::vector<int>& keep, int current) {
    newDocuments(MAX_DOCUMENTS);
    for (int slot = 0; slot < MAX_DOCUMENTS; ++slot) {
      if (std::find(keep.begin(), keep.end(), slot) == keep.end()) CloseDocument(slot);
    }
    SetCurrentDocument(current);
  }
};

TEST_F(SlotsTest, AThirtyThirdDocumentIsRefusedBeforeAnyFileIsTouched) {
  px::testing::ModalScript script;
  script.answerBox("You have opened over 32 files", IDOK, 3);
  asRecorder([&] {
    newDocuments(MAX_DOCUMENTS);
    ASSERT_EQ(openDocumentCount(), MAX_DOCUMENTS);
    const UINT buffers = WaveBuffersInUse();
    OnFileCommand(program().mainWindow, kNew);
    OnFileCommand(program().mainWindow, kOpen);
    // A named file that does not exist: reading it would show "Failed to open file." instead.
    EXPECT_FALSE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\MISSING.WAV", FALSE));
    EXPECT_EQ(openDocumentCount(), MAX_DOCUMENTS);
    EXPECT_EQ(WaveBuffersInUse(), buffers);
  });
  EXPECT_EQ(boxesWithText(kTooManyFiles), 3);
  EXPECT_EQ(log().ofKind("common.box").size(), 3u);
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(SlotsTest, NewDocumentsTakeTheSlotsAfterTheCurrentOneAndWrap) {
  asRecorder([&] {
    newDocuments(MAX_DOCUMENTS);
    const OpenOrder& order = openOrder();
    // The current slot at start (0) is never taken first: 1 to 31, then 0.
    for (int position = 0; position < 31; ++position) EXPECT_EQ(order.order[position], position + 1);
    EXPECT_EQ(order.order[31], 0);
    EXPECT_EQ(currentDocumentIndex(), 0);
  });
}

struct CloseCase {
  const char* name;
  std::vector<int> keep;  // slots left in use (of 32 made), the last one made current
  int current;
  int expected;           // current after closing it
};

TEST_F(SlotsTest, ClosingTheCurrentDocumentPicksTheNearestUsedSlotBelowWithWrap) {
  const std::vector<CloseCase> cases = {
      {"wraps from slot 0 to slot 31", {0, 31}, 0, 31},
      {"nearest below, skipping free slots", {3, 5, 9}, 9, 5},
      {"from slot 1 past 0 to the highest", {1, 20, 30}, 1, 30},
      {"slot 0 itself below slot 2", {0, 2}, 2, 0},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    asRecorder([&] {
      keepOnly(c.keep, c.current);
      ASSERT_EQ(openDocumentCount(), static_cast<int>(c.keep.size()));
      OnFileCommand(program().mainWindow, CMD_CLOSE);
      EXPECT_EQ(currentDocumentIndex(), c.expected);
      EXPECT_EQ(openDocumentCount(), static_cast<int>(c.keep.size()) - 1);
      EXPECT_EQ(FindOrderIndex(c.current), openDocumentCount());
    });
  }
}

TEST_F(SlotsTest, ClosingAnotherDocumentKeepsTheCurrentOneAndTheOpenOrder) {
  asRecorder([&] {
    newDocuments(4);  // slots 1, 2, 3, 4; 4 current
    CloseDocument(2);
    EXPECT_EQ(currentDocumentIndex(), 4);
    const OpenOrder& order = openOrder();
    ASSERT_EQ(order.count, 3);
    EXPECT_EQ(order.order[0], 1);
    EXPECT_EQ(order.order[1], 3);
    EXPECT_EQ(order.order[2], 4);
  });
}

TEST_F(SlotsTest, UntitledNumbersKeepCountingAcrossCloses) {
  asRecorder([&] {
    newDocuments(1);
    EXPECT_EQ(pathOf(currentDocumentIndex()), "Untitled - 1");
    OnFileCommand(program().mainWindow, CMD_CLOSE);
    ASSERT_EQ(openDocumentCount(), 0);
    newDocuments(2);
    EXPECT_EQ(pathOf(openOrder().order[0]), "Untitled - 2");
    EXPECT_EQ(pathOf(openOrder().order[1]), "Untitled - 3");
    OnFileCommand(program().mainWindow, CMD_CLOSE_ALL);
    ASSERT_EQ(openDocumentCount(), 0);
    newDocuments(1);
    EXPECT_EQ(pathOf(currentDocumentIndex()), "Untitled - 4");
    EXPECT_EQ(mainCaption(), "PX-4100 Recorder - Untitled - 4");
  });
}

TEST_F(SlotsTest, AReusedSlotHoldsNothingOfTheClosedDocument) {
  asRecorder([&] {
    newDocuments(MAX_DOCUMENTS);
    const int slot = 5;  // the only slot that will be free
    Document& old = document(slot);
    ASSERT_NE(old.buffer, 0);
    const WORD oldBuffer = old.buffer;
    old.position = 1234;
    old.selStart = 10;
    old.selEnd = 20;
    old.detached = 1;
    old.oleDoc = reinterpret_cast<OleDocument*>(&old);
    CloseDocument(slot);
    EXPECT_EQ(WaveBufferStorage(oldBuffer), StorageKind::Free);

    Document zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&document(slot), &zero, sizeof zero), 0);

    // The next document lands in the same slot and starts clean.
    ASSERT_TRUE(NewDocument(DOC_MIDI, FALSE, "C:\\SOUNDS\\SONG.MID"));
    ASSERT_EQ(currentDocumentIndex(), slot);
    const Document& reused = document(slot);
    EXPECT_EQ(reused.buffer, 0);
    EXPECT_EQ(reused.selStart, -1);
    EXPECT_EQ(reused.position, 0);
    EXPECT_EQ(reused.detached, 0);
    EXPECT_EQ(reused.oleDoc, nullptr);
    EXPECT_STREQ(reused.path, "C:\\SOUNDS\\SONG.MID");
  });
}

// File New's empty document keeps the selection every new slot gets: start -1, end 0.
TEST_F(SlotsTest, ANewEmptyWaveDocumentHasTheSelectionOfEveryNewSlot) {
  asRecorder([&] {
    ASSERT_TRUE(NewWaveDocument(PCMWAVEFORMAT{}));
    const Document& doc = document(currentDocumentIndex());
    EXPECT_EQ(doc.selStart, -1);
    EXPECT_EQ(doc.selEnd, 0);
    EXPECT_EQ(WaveBufferFrames(doc.buffer), 0u);
  });
}

TEST_F(SlotsTest, ADroppedNewDocumentGivesItsSlotBackWhole) {
  asRecorder([&] {
    newDocuments(2);
    const int first = openOrder().order[0];
    ASSERT_TRUE(NewDocument(DOC_WAVE, FALSE, "C:\\SOUNDS\\BROKEN.WAV"));
    const int dropped = currentDocumentIndex();
    document(dropped).selStart = 5;
    DropNewDocument();
    Document zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&document(dropped), &zero, sizeof zero), 0);
    EXPECT_EQ(openDocumentCount(), 2);
    EXPECT_EQ(currentDocumentIndex(), openOrder().order[1]);
    EXPECT_EQ(openOrder().order[0], first);
  });
}

// A failed open gives the current document back to the one current before it, not to the
// nearest slot below the failed one (which Close would pick).
TEST_F(SlotsTest, ADroppedNewDocumentMakesTheDocumentCurrentBeforeItCurrentAgain) {
  const std::vector<CloseCase> cases = {
      {"an earlier slot was current", {1, 2, 3}, 1, 1},
      {"the highest slot was current", {1, 2, 3}, 3, 3},
      {"a slot with a used one above it was current", {0, 9, 10, 30}, 9, 9},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    asRecorder([&] {
      keepOnly(c.keep, c.current);
      ASSERT_TRUE(NewDocument(DOC_WAVE, FALSE, "C:\\SOUNDS\\BROKEN.WAV"));
      DropNewDocument();
      EXPECT_EQ(currentDocumentIndex(), c.expected);
      EXPECT_EQ(openDocumentCount(), static_cast<int>(c.keep.size()));
      CloseAllDocuments();
    });
  }
}

TEST_F(SlotsTest, ThePlayListMovesOnToTheNextDocumentWithSomethingToPlay) {
  asRecorder([&] {
    newDocuments(1);
    EXPECT_FALSE(SelectNextPlayable());  // one document: nowhere to go
    newDocuments(3);
    const OpenOrder& order = openOrder();
    // Only the second document has frames; the fourth (current) and the first are empty.
    Document& second = document(order.order[1]);
    const UINT filled = CreateWaveBuffer(WaveBufferFormat(second.buffer), 10, FALSE);
    ASSERT_NE(filled, 0u);
    FreeWaveBuffer(second.buffer);
    second.buffer = static_cast<WORD>(filled);
    EXPECT_TRUE(SelectNextPlayable());  // walks on from the fourth, wrapping to the first
    EXPECT_EQ(currentDocumentIndex(), order.order[1]);
    EXPECT_FALSE(SelectNextPlayable());  // the others are all empty
    EXPECT_EQ(currentDocumentIndex(), order.order[1]);
  });
}

}  // namespace
}  // namespace wavedeck::testing
