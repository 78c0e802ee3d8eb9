/*
 * Runs wave input on the virtual clock. A source set before the window opens feeds a device opened
 * with a window callback. Queued blocks fill in order at the format's byte rate, and reset returns
 * the partly filled block. The tests then compare the recorded bytes with the source, the MM_WIM_*
 * messages with the headers, and the closed-device history with what was recorded; the last test
 * arms failure points and checks each call's code.
 */
#include "mmtest.h"

#include "platform/hw/endpoint.h"

namespace px::testing {
namespace {

class WaveInTest : public MultimediaTest {};

TEST_F(WaveInTest, CaptureFromAFileFillsBlocksInOrderAndResetReturnsThePartialBlock) {
  if (!requireTool("sox")) return;
  const auto source = hostPath("voice.wav");
  // sox writes 2.0 s of 8-bit mono noise at 11025 Hz, which is 22050 bytes, more than the 12000
  // the three blocks can hold.
  ASSERT_TRUE(run("sox -n -r 11025 -c 1 -b 8 " + source.string() + " synth 2.0 noise"));
  const auto expected = wavData(source);
  mm::setWaveInFromFile(source.string());
  HWND w = startWindow();

  PCMWAVEFORMAT fmt = pcmFormat(11025, 1, 8);
  HWAVEIN h = 0;
  ASSERT_EQ(waveInOpen(&h, 0, &fmt.wf, w, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  // The blocks are filled with 0x55, so bytes the device never writes stay distinguishable.
  std::vector<std::vector<char>> blocks(3, std::vector<char>(4000, '\x55'));
  std::vector<WAVEHDR> headers(3);
  for (std::size_t i = 0; i < 3; ++i) {
    headers[i].lpData = blocks[i].data();
    headers[i].dwBufferLength = 4000;
    // Adding an unprepared header is refused, so each header is prepared before it is queued.
    ASSERT_EQ(waveInAddBuffer(h, &headers[i], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    ASSERT_EQ(waveInPrepareHeader(h, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(h, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  // Nothing fills before the start.
  advance(1000);
  EXPECT_EQ(headers[0].dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  ASSERT_EQ(waveInStart(h), MMSYSERR_NOERROR);
  // 8000 bytes take 725.6 ms; stop 1000 ms in: two blocks full, 11025 bytes recorded in all.
  const TimeMs started = clock().now();
  clock().advanceTo(started + 1000);
  EXPECT_EQ(headers[0].dwFlags, WHDR_PREPARED | WHDR_DONE);
  EXPECT_EQ(headers[1].dwBytesRecorded, 4000u);
  EXPECT_TRUE(headers[2].dwFlags & WHDR_INQUEUE);
  MMTIME t;
  t.wType = TIME_SAMPLES;
  ASSERT_EQ(waveInGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
  // 1000 ms at 11025 one-byte samples per second is 11025 bytes: blocks 0 and 1 hold 8000, and the
  // other 3025 sit in block 2, which is still queued, so close is refused.
  EXPECT_EQ(t.u.sample, 11025u);
  EXPECT_EQ(waveInClose(h), WAVERR_STILLPLAYING);

  // Reset hands back block 2, marked done, with the 3025 bytes it had.
  ASSERT_EQ(waveInReset(h), MMSYSERR_NOERROR);
  EXPECT_EQ(headers[2].dwFlags, WHDR_PREPARED | WHDR_DONE);
  EXPECT_EQ(headers[2].dwBytesRecorded, 11025u - 8000u);
  runUntilIdle();
  const auto data = only(MM_WIM_DATA);
  ASSERT_EQ(data.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(data[i].lParam, reinterpret_cast<LPARAM>(&headers[i]));

  std::vector<std::uint8_t> got;
  for (std::size_t i = 0; i < 3; ++i)
    got.insert(got.end(), blocks[i].begin(), blocks[i].begin() + headers[i].dwBytesRecorded);
  ASSERT_EQ(got.size(), 11025u);
  // Only the first dwBytesRecorded bytes of each block count; joined, they must match the start of
  // the file's sample data.
  EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin()));

  for (auto& hdr : headers) EXPECT_EQ(waveInUnprepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
  ASSERT_EQ(waveInClose(h), MMSYSERR_NOERROR);
  ASSERT_EQ(mm::closedWaveInCaptures().size(), 1u);
  EXPECT_EQ(mm::closedWaveInCaptures()[0].bytes, got);
  runUntilIdle();
  // The window saw the open first and the close last, with the data messages between.
  const auto msgs = messagesIn(MM_WIM_OPEN, MM_WIM_DATA);
  EXPECT_EQ(msgs.front().message, MM_WIM_OPEN);
  EXPECT_EQ(msgs.back().message, MM_WIM_CLOSE);
}

// At 8000 bytes per second each 800-byte block fills in 100 ms. The clock runs 400 ms with no
// runUntilIdle, so all four headers are done before any MM_WIM_DATA is delivered.
TEST_F(WaveInTest, SeveralBlocksCompleteBeforeTheProgramPumps) {
  mm::setWaveInSource(std::make_unique<hw::RampSource>());
  HWND w = startWindow();
  PCMWAVEFORMAT fmt = pcmFormat(8000, 1, 8);
  HWAVEIN h = 0;
  ASSERT_EQ(waveInOpen(&h, 0, &fmt.wf, w, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  std::vector<std::vector<char>> blocks(4, std::vector<char>(800));
  std::vector<WAVEHDR> headers(4);
  for (std::size_t i = 0; i < 4; ++i) {
    headers[i].lpData = blocks[i].data();
    headers[i].dwBufferLength = 800;
    waveInPrepareHeader(h, &headers[i], sizeof(WAVEHDR));
    waveInAddBuffer(h, &headers[i], sizeof(WAVEHDR));
  }
  waveInStart(h);
  clock().advanceTo(clock().now() + 400);  // four blocks of 100 ms, nobody pumping
  for (const auto& hdr : headers) EXPECT_TRUE(hdr.dwFlags & WHDR_DONE);
  runUntilIdle();
  EXPECT_EQ(only(MM_WIM_DATA).size(), 4u);
  // The ramp counts on across blocks.
  EXPECT_EQ(static_cast<std::uint8_t>(blocks[1][0]), static_cast<std::uint8_t>(800 % 256));
  waveInReset(h);
  waveInClose(h);
}

TEST_F(WaveInTest, InjectedFailuresGiveTheirCodes) {
  PCMWAVEFORMAT fmt = pcmFormat(22050, 1, 8);
  HWAVEIN h = 0;
  // The first open fails with the armed code and the retry succeeds.
  failures().arm("mm.wavein.open", FailureRule::nth(1, MMSYSERR_ALLOCATED));
  EXPECT_EQ(waveInOpen(&h, 0, &fmt.wf, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
  ASSERT_EQ(waveInOpen(&h, 0, &fmt.wf, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::vector<char> data(100);
  WAVEHDR hdr;
  hdr.lpData = data.data();
  hdr.dwBufferLength = 100;
  failures().arm("mm.wavein.prepare", FailureRule::nth(1));
  // A rule armed without a code gives MMSYSERR_NOMEM.
  EXPECT_EQ(waveInPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOMEM);
  ASSERT_EQ(waveInPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
  failures().arm("mm.wavein.add", FailureRule::nth(1));
  EXPECT_EQ(waveInAddBuffer(h, &hdr, sizeof hdr), MMSYSERR_NOMEM);
  ASSERT_EQ(waveInAddBuffer(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
  failures().arm("mm.wavein.start", FailureRule::nth(1, MMSYSERR_NODRIVER));
  EXPECT_EQ(waveInStart(h), MMSYSERR_NODRIVER);
  // Seven calls: two opens, two prepares, two adds and the failed start.
  EXPECT_EQ(log().count("wave"), 7u);  // every call logged, failed ones too
  waveInReset(h);
  // After the failed start, reset returns the queued header done but empty.
  EXPECT_EQ(hdr.dwBytesRecorded, 0u);
  EXPECT_TRUE(hdr.dwFlags & WHDR_DONE);
  EXPECT_EQ(waveInClose(h), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace px::testing
