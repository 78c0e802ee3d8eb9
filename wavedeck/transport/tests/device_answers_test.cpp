// The transport and the devices: Pause and resume change the paused state only when the device
// did it; while a device holds the transfer blocks no edit uses them as scratch; and the take's
// file never keeps a block as its I/O buffer once it has written it.
#include "wavedeck/transport/tests/transport_fixture.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/kernel/memory.h"
#include "platform/mmsystem/mmio.h"
#include "wavedeck/clipboard/clipboard.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/speed_pitch.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/mido_song.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transfer_blocks.h"
#include "wavedeck/undo/undo.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace wavedeck::testing {
namespace {

// Inside the recorder: the file's I/O buffer, if it has one, lies in none of the transfer blocks.
void ExpectNoTransferBlockIsTheBufferOf(HMMIO file) {
  MMIOINFO info{};
  ASSERT_EQ(mmioGetInfo(file, &info, 0), 0u);
  const HGLOBAL holder = info.pchBuffer ? GlobalHandle(info.pchBuffer) : 0;
  for (const TransferBlock& block : transferBlocks()) EXPECT_NE(holder, block.data);
}

class DeviceAnswersTest : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  }
  bool paused() {
    bool p = false;
    inRecorder([&] { p = program().paused != FALSE; });
    return p;
  }
  bool playing() {
    bool p = false;
    inRecorder([&] { p = program().playing != FALSE; });
    return p;
  }
  // The frames of a document's buffer.
  std::vector<std::uint8_t> documentBytes(int index) {
    std::vector<std::uint8_t> out;
    inRecorder([&] {
      const UINT buffer = document(index).buffer;
      out.resize(WaveBufferFrames(buffer) * WaveBufferFormat(buffer).wf.nBlockAlign);
      if (!out.empty() && OpenWaveBuffer(buffer)) {
        ReadFramesAt(buffer, 0, WaveBufferFrames(buffer), out.data());
        CloseWaveBuffer(buffer);
      }
    });
    return out;
  }
  void makeCurrent(int index) {
    inRecorder([&] { SetCurrentDocument(index); });
  }
  // A wave document and a MIDI document, opened in a started recorder: their indexes.
  std::pair<int, int> startWithAWaveAndASong() {
    writeWave("C:\\SOUNDS\\W.WAV", PcmFormat(11025, 1, 8), PatternBytes(11025 * 4));
    writeBytes(hostFile("C:\\SOUNDS\\M.MID"), SmfFile(500000, 16 * 480, 480));
    startRecorder();
    return {openDocument("C:\\SOUNDS\\W.WAV"), openDocument("C:\\SOUNDS\\M.MID")};
  }
  // The document plays for 300 ms, then is paused if asked.
  void play(int document, bool thenPause) {
    makeCurrent(document);
    command(CMD_PLAY);
    advance(300);
    ASSERT_TRUE(playing());
    if (thenPause) {
      command(CMD_PAUSE);
      ASSERT_TRUE(paused());
    }
  }
};

TEST_F(DeviceAnswersTest, PauseAndResumeChangeNothingWhenTheDeviceRefuses) {
  const auto [wave, song] = startWithAWaveAndASong();
  struct Case {
    const char* name;
    int document;
    bool resume;           // pause first, then the resume is refused
    const char* failing;   // the device call that refuses
  };
  for (const Case& c : {Case{"wave pause", wave, false, "mm.waveout.pause"},
                        Case{"wave resume", wave, true, "mm.waveout.restart"},
                        Case{"MIDI pause", song, false, "mm.mci.pause"},
                        Case{"MIDI resume", song, true, "mm.mci.play"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(play(c.document, c.resume));
    px::failures().arm(c.failing, px::FailureRule::nth(1));
    command(CMD_PAUSE);
    px::failures().disarm(c.failing);
    EXPECT_EQ(paused(), c.resume) << "the state stays what the device is in";
    EXPECT_TRUE(playing());
    // The next Pause reaches the device again and works.
    command(CMD_PAUSE);
    EXPECT_EQ(paused(), !c.resume);
    if (paused()) command(CMD_PAUSE);
    command(CMD_STOP);
    ASSERT_TRUE(runUntilQuiet());
  }
}

// A Stop the device refuses leaves the play as it was: still playing (or still paused), the
// position where it was, and the device doing what the state says; the next Stop works.
TEST_F(DeviceAnswersTest, StopChangesNothingWhenTheDeviceRefuses) {
  const auto [wave, song] = startWithAWaveAndASong();
  struct Case {
    const char* name;
    int document;
    bool pausedFirst;
    const char* failing;  // the device call that refuses
  };
  for (const Case& c : {Case{"wave playing", wave, false, "mm.waveout.reset"},
                        Case{"wave paused", wave, true, "mm.waveout.reset"},
                        Case{"MIDI playing", song, false, "mm.mci.stop"},
                        Case{"MIDI paused", song, true, "mm.mci.stop"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(play(c.document, c.pausedFirst));
    LONG positionBefore = 0;
    inRecorder([&] { positionBefore = document(c.document).position; });
    px::failures().arm(c.failing, px::FailureRule::nth(1));
    command(CMD_STOP);
    px::failures().disarm(c.failing);

    const std::size_t heardBefore = playedBytes().size();
    advance(300);
    EXPECT_TRUE(playing());
    EXPECT_EQ(paused(), c.pausedFirst);
    inRecorder([&] {
      EXPECT_FALSE(program().keepPosition) << "nothing was stopped";
      EXPECT_EQ(document(c.document).position, positionBefore);
      if (c.document == song) {
        MCI_STATUS_PARMS status;
        status.dwItem = MCI_STATUS_MODE;
        ASSERT_EQ(mciSendCommand(midi().deviceId, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<LPARAM>(&status)), 0u);
        EXPECT_EQ(status.dwReturn, static_cast<DWORD>(c.pausedFirst ? MCI_MODE_PAUSE : MCI_MODE_PLAY));
      }
    });
    if (c.document == wave) {
      EXPECT_EQ(playedBytes().size() > heardBefore, !c.pausedFirst) << "the device plays as the state says";
    }
    // The next Stop reaches the device again and works.
    command(CMD_STOP);
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_FALSE(playing());
    EXPECT_FALSE(paused());
  }
}

TEST_F(DeviceAnswersTest, NoEditUsesTheBlocksAsScratchWhileADeviceHoldsThem) {
  const PCMWAVEFORMAT format = PcmFormat(22050, 1, 16);
  const auto streamed = PatternBytes(22050 * 2 * 3, 5);
  writeWave("C:\\SOUNDS\\S.WAV", format, streamed);
  startRecorder();
  const int played = openDocument("C:\\SOUNDS\\S.WAV");
  const int taking = newDocument(format);

  struct Case {
    const char* name;
    std::function<void(int document)> prepare;  // before the device starts
    std::function<BOOL(int document)> edit;     // while it runs; its answer
  };
  const std::vector<std::uint8_t> mixed = PatternBytes(22050 * 2, 9);
  const std::vector<Case> cases = {
      {"Inverse", [](int) {}, [](int) { return static_cast<BOOL>(DispatchEffect(program().mainWindow, CMD_INVERSE)); }},
      {"Undo of a faster Speed",
       [](int index) {
         document(index).selStart = 1000;
         document(index).selEnd = 15000;
         ASSERT_TRUE(ChangeSpeed(-3));
         ASSERT_EQ(CurrentUndoState().lastCommand, CMD_SPEED);
       },
       [](int) {
         UndoRedo();
         return static_cast<BOOL>(CurrentUndoState().direction != 1);
       }},
      {"Paste Mix", [](int) {},
       [&mixed](int index) { return MixIntoBuffer(document(index).buffer, 0, 22050, mixed.data()); }},
  };
  for (const Case& c : cases) {
    for (const bool recordingNow : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (recordingNow ? " while recording" : " while playing a file"));
      const int edited = memoryDocument(format, PatternBytes(22050 * 2, 3));
      inRecorder([&] { c.prepare(edited); });
      const std::vector<std::uint8_t> before = documentBytes(edited);
      const std::size_t playedBefore = playedBytes().size();

      makeCurrent(recordingNow ? taking : played);
      command(recordingNow ? CMD_RECORD : CMD_PLAY);
      advance(300);
      BOOL answer = TRUE;
      inRecorder([&] {
        ASSERT_TRUE(TransferBlocksHeldByDevice());
        SetCurrentDocument(edited);
        answer = c.edit(edited);
      });
      EXPECT_FALSE(answer) << "the edit is refused";
      EXPECT_TRUE(documentBytes(edited) == before) << "the document is unchanged";

      if (recordingNow) command(CMD_STOP_RECORDING);
      ASSERT_TRUE(runUntilQuiet());
      if (!recordingNow) {
        const auto all = playedBytes();
        const std::vector<std::uint8_t> heard(all.begin() + static_cast<long>(playedBefore), all.end());
        EXPECT_TRUE(heard == std::vector<std::uint8_t>(streamed.begin(), streamed.end() - 2))
            << "the device played the file as it is";
      }
    }
  }
}

// While recording, each block goes back to the device right after it was written: the take's
// file must not keep it as its I/O buffer, nor at the end when the blocks are let go.
TEST_F(DeviceAnswersTest, TheTakesFileKeepsNoBlockAsItsBuffer) {
  startRecorder();
  newDocument(PcmFormat(44100, 2, 16));
  command(CMD_RECORD);
  advance(1500);  // four blocks of 0.37 s written at least once
  inRecorder([] {
    const RecordingState& rec = recording();
    ASSERT_NE(rec.file, 0);
    ASSERT_GT(rec.recordedBytes, kBlockDataBytes);
    ExpectNoTransferBlockIsTheBufferOf(rec.file);
  });
  command(CMD_STOP_RECORDING);
  ASSERT_TRUE(runUntilQuiet());
}

// A file played from its file: each block the file was read through goes to the device, so
// the file must not keep it as its I/O buffer, from the first four blocks to every refill.
TEST_F(DeviceAnswersTest, ThePlayedFileKeepsNoBlockAsItsBuffer) {
  const PCMWAVEFORMAT format = PcmFormat(44100, 2, 16);
  const auto frames = PatternBytes(44100 * 4 * 3, 7);
  writeWave("C:\\SOUNDS\\P.WAV", format, frames);
  startRecorder();
  const int played = openDocument("C:\\SOUNDS\\P.WAV");
  struct Case {
    const char* name;
    std::function<void()> start;
  };
  const std::vector<Case> cases = {
      {"the panel's Play", [this] { command(CMD_PLAY); }},
      {"a selection played from the edit view",
       [this, played] {
         inRecorder([played] {
           document(played).selStart = 1000;
           document(played).selEnd = 44100 * 3 - 1000;
           program().playing = PlayRange(program().mainWindow, document(played).buffer);
           ASSERT_TRUE(program().playing);
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeCurrent(played);
    c.start();
    for (const int step : {0, 500, 1000}) {  // the first blocks, then after refills
      SCOPED_TRACE(step);
      advance(step);
      inRecorder([] {
        const WaveBuffer* record = WaveBufferAt(playback().buffer);
        ASSERT_TRUE(IsWavePlaying());
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->hmmio, 0);
        ExpectNoTransferBlockIsTheBufferOf(record->hmmio);
      });
    }
    command(CMD_STOP);
    ASSERT_TRUE(runUntilQuiet());
  }
  const auto heard = playedBytes();
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 4096, frames.begin())) << "the first play is the file";
}

}  // namespace
}  // namespace wavedeck::testing
