// A selection played with the view's Play button is a play like the panel's: Stop, Pause,
// Mark, Record, Close and Play issued while it plays do what they do during a normal play,
// and the device gets the selected frames.
#include "wavedeck/editview/tests/view_fixture.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"

#include "platform/hw/endpoint.h"
#include "platform/mmsystem/wave.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace wavedeck::testing {
namespace {

constexpr long kRate = 22050;
constexpr long kFrames = kRate * 3;
constexpr long kSelStart = kRate / 10;
constexpr long kSelEnd = kRate * 2;

// The view's Play and Mark buttons, in "Pro"'s client area.
constexpr int kPlaySelectionX = 146;
constexpr int kMarkX = 188;
constexpr int kButtonY = 157;

Bytes ramp16(long frames) {
  std::vector<std::int16_t> values;
  for (long f = 0; f < frames; ++f) values.push_back(static_cast<std::int16_t>((f * 611) % 60000 - 30000));
  return Samples16(values);
}

// What a command left behind while something played.
struct Outcome {
  bool playing;
  bool paused;
  bool recording;
  bool marking;
  int documents;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{playing " << o.playing << ", paused " << o.paused << ", recording " << o.recording << ", marking "
             << o.marking << ", documents " << o.documents << "}";
}

class ViewPlayTest : public EditViewTest {
 public:
  void SetUp() override {
    EditViewTest::SetUp();
    auto sink = std::make_unique<px::hw::MemorySink>();
    sink_ = sink.get();
    px::mm::setWaveOutSink(std::move(sink));
    px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  }

  Outcome outcome() {
    Outcome o{};
    inRecorder([&] {
      o = {program().playing != FALSE, program().paused != FALSE, program().recording != FALSE,
           editView().marking != FALSE, openDocumentCount()};
    });
    return o;
  }
  bool devicesClosed() {
    bool closed = false;
    inRecorder([&] {
      closed = !program().playing && !program().recording && playback().device == 0 && playback().closedDevice == 0 &&
               recording().device == 0;
    });
    return closed;
  }
  // Ends whatever still plays or records and waits until both devices are closed.
  void finish() {
    const Outcome o = outcome();
    if (o.recording) command(CMD_STOP_RECORDING);
    if (o.paused) command(CMD_PAUSE);
    ASSERT_TRUE(runUntil([&] { return devicesClosed(); }, 20000));
    runUntilIdle();
  }
  Bytes played() { return Bytes(sink_->bytes().begin() + static_cast<long>(playedBefore_), sink_->bytes().end()); }

  // Starts a play from the selection's start: the view's Play button, or the panel's Play.
  void startPlay(bool range) {
    setMarks({kSelStart, kSelStart, kSelEnd});
    playedBefore_ = sink_->bytes().size();
    if (range) clickView(kPlaySelectionX, kButtonY);
    else command(CMD_PLAY);
    advance(300);
  }

  px::hw::MemorySink* sink_ = nullptr;
  std::size_t playedBefore_ = 0;
};

TEST_F(ViewPlayTest, CommandsDuringAPlayedSelectionActAsDuringAPlay) {
  startViewRecorder();
  openView();
  const Bytes data = ramp16(kFrames);
  showDocument(PcmFormat(kRate, 1, 16), data);
  const Bytes range(data.begin() + kSelStart * 2, data.begin() + kSelEnd * 2);

  struct Case {
    const char* name;
    std::function<void(ViewPlayTest&)> act;
    Outcome during;          // right after the command, as for a play from the panel
    bool playsWholeRange;    // the device gets every selected frame
  };
  const std::vector<Case> cases = {
      {"Stop", [](ViewPlayTest& t) { t.command(CMD_STOP); }, {false, false, false, false, 1}, false},
      {"Pause", [](ViewPlayTest& t) { t.command(CMD_PAUSE); }, {true, true, false, false, 1}, true},
      {"Mark", [](ViewPlayTest& t) { t.clickView(kMarkX, kButtonY); }, {true, false, false, true, 1}, true},
      {"Record", [](ViewPlayTest& t) { t.command(CMD_RECORD); }, {true, false, false, false, 1}, true},
      {"Close", [](ViewPlayTest& t) { t.command(CMD_CLOSE); }, {true, false, false, false, 1}, true},
      {"Play", [](ViewPlayTest& t) { t.command(CMD_PLAY); }, {true, false, false, false, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    px::testing::ModalScript script;
    script.answerBox("Save current editing", IDNO, -1);

    // The same command during a play from the panel, for comparison.
    startPlay(false);
    ASSERT_TRUE(outcome().playing);
    c.act(*this);
    const Outcome normal = outcome();
    finish();

    startPlay(true);
    EXPECT_TRUE(outcome().playing) << "the played selection counts as a play";
    c.act(*this);
    const Outcome ranged = outcome();
    EXPECT_EQ(ranged, normal);
    EXPECT_EQ(ranged, c.during);
    if (c.name == std::string("Pause")) {
      const std::size_t atPause = sink_->bytes().size();
      advance(1000);
      EXPECT_EQ(sink_->bytes().size(), atPause) << "nothing plays while paused";
    }
    if (c.name == std::string("Mark")) {
      const Marks marked = currentMarks();
      EXPECT_EQ(marked.selStart, marked.selEnd);
      EXPECT_GT(marked.selStart, kSelStart + kRate / 10) << "counted from the start of the played range";
      EXPECT_LT(marked.selStart, kSelEnd);
    }
    finish();
    const Bytes heard = played();
    if (c.playsWholeRange) {
      EXPECT_TRUE(heard == range) << heard.size() << " bytes played of " << range.size();
    } else {
      // Stop keeps the position the device got to, counted from the start of the range.
      EXPECT_LT(heard.size(), range.size());
      EXPECT_TRUE(std::equal(heard.begin(), heard.end(), range.begin()));
      const long position = currentMarks().position;
      EXPECT_GT(position, kSelStart + kRate / 10);
      EXPECT_LT(position, kSelEnd);
    }
    EXPECT_EQ(outcome(), (Outcome{false, false, false, false, 1}));
  }
}

}  // namespace
}  // namespace wavedeck::testing
