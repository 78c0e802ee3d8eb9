/*
 * Tests of MIDI documents played through the MCI sequencer inside a started recorder. Song files
 * are written with a chosen tempo and length, opened or played with numbered commands, and the
 * effects are read back from the sequencer's status and from the logged MCI commands. They cover
 * the length and tempo read on opening, refusal of a sequencer not on the Mapper, the tripled
 * tempo of a held Forward, the snippets of a rewind step, moving on through the play list, and
 * which notifications end play, and most check that no MCI device stays open afterwards.
 */
#include "wavedeck/transport/tests/transport_fixture.h"

#include "platform/core/clock.h"
#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/mmsystem/mci.h"
#include "platform/user/winuser.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/testsupport/mido_song.h"
#include "wavedeck/testsupport/riff_builder.h"
#include "wavedeck/transport/midi.h"

namespace wavedeck::testing {
namespace {

// Ticks per quarter note, given to SmfFile as the file's division, so a tick count of n times
// kDivision is n quarters long.
constexpr unsigned kDivision = 480;

class MidiTest : public TransportTest {
 protected:
  void writeSmf(const std::string& dosPath, unsigned microsPerQuarter, unsigned ticks) {
    writeBytes(hostFile(dosPath), SmfFile(microsPerQuarter, ticks, kDivision));
  }
  // The playing sequencer's tempo, read inside the recorder.
  DWORD playingTempo() {
    // Stays 0 when the status call fails.
    DWORD tempo = 0;
    inRecorder([&] {
      MCI_STATUS_PARMS status;
      status.dwItem = MCI_SEQ_STATUS_TEMPO;
      if (mciSendCommand(midi().deviceId, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<LPARAM>(&status)) == 0)
        tempo = status.dwReturn;
    });
    return tempo;
  }
  // Each logged play as its range, with " wait" added when MCI_WAIT was set; a play with neither a
  // from nor a to gives an empty range.
  std::vector<std::string> playRanges() {
    std::vector<std::string> out;
    for (const auto& e : log().ofKind("mci"))
      if (e["command"] == "play") out.push_back(e["range"] + ((std::stoul(e["flags"]) & MCI_WAIT) ? " wait" : ""));
    return out;
  }
};

TEST_F(MidiTest, OpeningReadsTheLengthAndTempo) {
  struct Case {
    unsigned microsPerQuarter;
    unsigned ticks;
    DWORD length;
    DWORD tempo;
  };
  startRecorder();
  int n = 0;
  // Worked cases: 500000 us per quarter over 4 quarters is 2000 ms at 120 a minute; 1000000 us
  // over 3 quarters is 3000 ms at 60; 400000 us over 10 quarters is 4000 ms at 150.
  for (const Case c : {Case{500000, 4 * kDivision, 2000, 120}, Case{1000000, 3 * kDivision, 3000, 60},
                       Case{400000, 10 * kDivision, 4000, 150}}) {
    const std::string path = "C:\\SOUNDS\\T" + std::to_string(n++) + ".MID";
    writeSmf(path, c.microsPerQuarter, c.ticks);
    MidiState state;
    BOOL opened = FALSE;
    inRecorder([&] { opened = OpenMidiDocument(program().mainWindow, path.c_str(), state); });
    ASSERT_TRUE(opened) << path;
    EXPECT_EQ(state.length, c.length) << path;
    EXPECT_EQ(state.tempo, c.tempo) << path;
    EXPECT_EQ(state.drawnPosition, 0u);
  }
  // Opening only reads the file, so every MCI device it opened must be closed again.
  EXPECT_EQ(px::handles().liveCount(px::HandleType::MciDevice), 0u);
}

// The same with a file written by an independent MIDI library, when it is installed.
TEST_F(MidiTest, AFileWrittenByMidoReadsTheSameLengthAndTempo) {
  // Without the library the song cannot be written and the test ends here.
  if (!WriteMidoSong(hostFile("C:\\SOUNDS\\MIDO.MID"),
                     {"mido.MetaMessage('set_tempo', tempo=500000, time=0)",
                      "mido.Message('note_on', note=64, velocity=90, time=0)",
                      "mido.Message('note_off', note=64, velocity=0, time=2880)"}))
    return;
  startRecorder();
  MidiState state;
  BOOL opened = FALSE;
  inRecorder([&] { opened = OpenMidiDocument(program().mainWindow, "C:\\SOUNDS\\MIDO.MID", state); });
  ASSERT_TRUE(opened);
  EXPECT_EQ(state.length, 3000u);  // six beats at 120 a minute
  EXPECT_EQ(state.tempo, 120u);
}

TEST_F(MidiTest, ASequencerNotOnTheMapperIsRefused) {
  writeSmf("C:\\SOUNDS\\P.MID", 500000, kDivision);
  startRecorder();
  px::mm::mciSettings().sequencerPort = 0;
  px::testing::ModalScript script;
  // The same box is answered twice, once for the open and once for the play.
  script.answerBox("not a Mapper", IDOK, 2);
  MidiState state;
  BOOL opened = TRUE;
  BOOL played = TRUE;
  inRecorder([&] {
    opened = OpenMidiDocument(program().mainWindow, "C:\\SOUNDS\\P.MID", state);
    played = PlayMidiFile(program().mainWindow, "C:\\SOUNDS\\P.MID");
  });
  EXPECT_FALSE(opened);
  EXPECT_FALSE(played);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& box : shown) {
    EXPECT_EQ(box.number("text"), 2045);
    EXPECT_EQ(box.number("area"), 6005);
    EXPECT_EQ(box.number("place"), 9);
    EXPECT_EQ(box.number("detail"), 4);
  }
  EXPECT_EQ(px::handles().liveCount(px::HandleType::MciDevice), 0u);
}

TEST_F(MidiTest, ForwardHeldAtTheStartTriplesTheTempoAndReleaseRestoresIt) {
  writeSmf("C:\\SOUNDS\\F.MID", 500000, 8 * kDivision);
  startRecorder();
  ASSERT_GE(openDocument("C:\\SOUNDS\\F.MID"), 0);
  // Forward is marked held before the play starts, so the start already runs at three times 120,
  // i.e. 360.
  inRecorder([] { midi().fastForward = 1; });
  command(101);
  EXPECT_EQ(playingTempo(), 360u);
  inRecorder([] { MidiFastForwardOff(); });
  EXPECT_EQ(playingTempo(), 120u);
  inRecorder([] { MidiFastForwardOn(); });
  EXPECT_EQ(playingTempo(), 360u);
  inRecorder([] { MidiFastForwardOff(); });
  EXPECT_EQ(playingTempo(), 120u);
  // Starts at 1 so that the check proves the release cleared it.
  WORD held = 1;
  inRecorder([&] { held = midi().fastForward; });
  EXPECT_EQ(held, 0);
}

TEST_F(MidiTest, RewindPlaysASnippetFromASecondBackThenPlaysOn) {
  writeSmf("C:\\SOUNDS\\R.MID", 500000, 8 * kDivision);
  startRecorder();
  ASSERT_GE(openDocument("C:\\SOUNDS\\R.MID"), 0);
  command(101);
  // The back button pressed and released at once each time (held, every display tick steps).
  auto stepOnce = [] {
    // Passing TRUE makes this tick step at once; clearing rewindHeld stands for letting the button
    // go.
    MidiRewindStep(TRUE);
    midi().rewindHeld = 0;
  };
  advance(700);
  inRecorder(stepOnce);
  advance(2000);
  inRecorder(stepOnce);
  const auto ranges = playRanges();
  ASSERT_EQ(ranges.size(), 5u);
  // The first play is the plain start; at 700 ms a second back clamps to 0, giving the 250 ms
  // snippet from 0 with wait and then play on from 250.
  EXPECT_EQ(ranges[0], "");
  EXPECT_EQ(ranges[1], "from 0 to 250 wait");
  EXPECT_EQ(ranges[2], "from 250");
  // 250 ms on, then 2000 ms of playing: position 2250, back to 1250.
  EXPECT_EQ(ranges[3], "from 1250 to 1500 wait");
  EXPECT_EQ(ranges[4], "from 1500");
  // Without restart only every third tick steps.
  log().clear();
  // Two ticks without restart send no play; the third steps, sending the snippet and the play on.
  inRecorder([] {
    MidiRewindStep(FALSE);
    MidiRewindStep(FALSE);
  });
  EXPECT_TRUE(playRanges().empty());
  inRecorder([] {
    MidiRewindStep(FALSE);
    midi().rewindHeld = 0;
  });
  EXPECT_EQ(playRanges().size(), 2u);
}

// What the sequencer answers to each call of a rewind step decides the state after it: a
// refused read or snippet leaves the song playing where it was, a refused play on leaves it
// standing after the snippet, so its play ends. Each refusal shows the sequencer's error once
// and ends the held button's repeat; a song shorter than the snippet is no refusal.
TEST_F(MidiTest, ARewindStepFollowsWhatTheSequencerAnswers) {
  writeSmf("C:\\SOUNDS\\R.MID", 500000, 8 * kDivision);  // four seconds
  writeSmf("C:\\SOUNDS\\S.MID", 500000, kDivision / 4);   // 125 ms
  startRecorder();
  struct Case {
    const char* name;
    const char* song;
    const char* failing;  // the sequencer command refused, or none
    unsigned failingCall;
    int detail;           // of the sequencer's error box; 0: no box
    bool playsOn;         // the song still plays after the step
    std::vector<std::string> plays;  // the plays the step sent, taken or refused
  };
  const std::vector<Case> cases = {
      {"position read refused", "C:\\SOUNDS\\R.MID", "mm.mci.status", 1, 5, true, {}},
      {"snippet refused", "C:\\SOUNDS\\R.MID", "mm.mci.play", 1, 6, true, {"from 0 to 250 wait"}},
      {"play on refused", "C:\\SOUNDS\\R.MID", "mm.mci.play", 2, 7, false, {"from 0 to 250 wait", "from 250"}},
      {"a song shorter than the snippet", "C:\\SOUNDS\\S.MID", nullptr, 0, 0, true,
       {"from 0 to 125 wait", "from 125"}},
  };
  // The refusal box is expected to show the sequencer's text for a hardware error.
  char refusal[256] = {};
  ASSERT_TRUE(mciGetErrorString(MCIERR_HARDWARE, refusal, sizeof refusal));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int document = openDocument(c.song);
    ASSERT_GE(document, 0);
    command(101);
    // After only 50 ms a second back clamps to 0, so each case's snippet starts at the beginning.
    advance(50);
    log().clear();
    px::testing::ModalScript script;
    if (c.detail != 0) script.answerBox(refusal, IDOK);
    // The nth rule picks which call of that command is refused: for the play on, the second play
    // after the snippet.
    if (c.failing) px::failures().arm(c.failing, px::FailureRule::nth(c.failingCall));
    inRecorder([] { MidiRewindStep(TRUE); });
    if (c.failing) px::failures().disarm(c.failing);
    EXPECT_EQ(playRanges(), c.plays);

    const auto shown = log().ofKind("common.mci");
    EXPECT_EQ(shown.size(), c.detail != 0 ? 1u : 0u);
    if (c.detail != 0 && !shown.empty()) {
      EXPECT_EQ(shown[0].number("place"), 9);
      EXPECT_EQ(shown[0].number("detail"), c.detail);
    }
    BOOL playing = FALSE;
    BOOL songPlaying = FALSE;
    WORD held = 1;
    DWORD mode = 0;
    inRecorder([&] {
      playing = program().playing;
      songPlaying = midi().playing;
      held = midi().rewindHeld;
      MCI_STATUS_PARMS status;
      status.dwItem = MCI_STATUS_MODE;
      if (midi().deviceId &&
          mciSendCommand(midi().deviceId, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<LPARAM>(&status)) == 0)
        mode = status.dwReturn;
      midi().rewindHeld = 0;  // the button let go
    });
    EXPECT_EQ(playing != FALSE, c.playsOn);
    EXPECT_EQ(songPlaying != FALSE, c.playsOn);
    // Mode stays 0 when no device is open, as when a refused play on has closed it.
    EXPECT_EQ(mode, c.playsOn ? static_cast<DWORD>(MCI_MODE_PLAY) : 0u) << "the state is what the sequencer does";
    if (c.detail != 0) {
      EXPECT_EQ(held, 0) << "a refused step ends the repeat";
    }
    if (!c.playsOn) {
      EXPECT_EQ(px::handles().liveCount(px::HandleType::MciDevice), 0u);
    }
    // The song ends as any play does.
    ASSERT_TRUE(runUntilQuiet());
    inRecorder([&] { playing = program().playing; });
    EXPECT_FALSE(playing);
    EXPECT_EQ(px::handles().liveCount(px::HandleType::MciDevice), 0u);
  }
}

TEST_F(MidiTest, TheEndOfPlayStartsTheNextListedDocumentAndStopDoesNot) {
  writeSmf("C:\\SOUNDS\\A.MID", 500000, 2 * kDivision);  // one second
  writeSmf("C:\\SOUNDS\\B.MID", 500000, 4 * kDivision);  // two seconds
  startRecorder();
  const int first = openDocument("C:\\SOUNDS\\A.MID");
  const int second = openDocument("C:\\SOUNDS\\B.MID");
  ASSERT_GE(second, 0);
  inRecorder([&] {
    // With the play list on, the end of the one-second first song moves to the second, which 1100
    // ms of playing must show.
    program().settings.playList = 1;
    SetCurrentDocument(first);
  });
  command(101);
  advance(1100);
  int current = -1;
  BOOL playing = FALSE;
  inRecorder([&] {
    current = currentDocumentIndex();
    playing = program().playing;
  });
  EXPECT_EQ(current, second);
  EXPECT_TRUE(playing);
  // Stop: the successful notification of the stop ends play without advancing.
  command(102);
  // 3000 ms is longer than the two-second second song, so any advance after the stop would have
  // shown by now.
  advance(3000);
  inRecorder([&] {
    current = currentDocumentIndex();
    playing = program().playing;
  });
  EXPECT_EQ(current, second);
  EXPECT_FALSE(playing);
  EXPECT_EQ(px::handles().liveCount(px::HandleType::MciDevice), 0u);
}

TEST_F(MidiTest, OnlyASuccessfulNotificationWhilePlayingEndsPlay) {
  writeSmf("C:\\SOUNDS\\N.MID", 500000, 8 * kDivision);
  startRecorder();
  ASSERT_GE(openDocument("C:\\SOUNDS\\N.MID"), 0);
  command(101);
  MCIDEVICEID device = 0;
  inRecorder([&] { device = midi().deviceId; });
  ASSERT_NE(device, 0u);
  // Aborted, superseded and failure notifications all arrive for the playing device, and none of
  // them may end play.
  for (WPARAM flags : {MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_FAILURE}) {
    inRecorder([&] { SendMessage(program().mainWindow, MM_MCINOTIFY, flags, device); });
    BOOL playing = FALSE;
    inRecorder([&] { playing = program().playing && midi().playing; });
    EXPECT_TRUE(playing) << flags;
  }
  // Play then ends as normal when the song runs out, closing the device.
  ASSERT_TRUE(runUntilQuiet());
  EXPECT_EQ(px::handles().liveCount(px::HandleType::MciDevice), 0u);
}

}  // namespace
}  // namespace wavedeck::testing
