/*
 * Runs wave output on the virtual clock. Written blocks reach the configured sink byte for byte,
 * and each gets WHDR_DONE when its last byte has played and an MM_WOM_DONE in queue order. Pause,
 * restart and reset move the reported position. Other tests walk the format table through queries,
 * header and handle rules, injected failures, error texts and a looped block.
 */
#include "mmtest.h"

#include "platform/hw/endpoint.h"

namespace px::testing {
namespace {

class WaveOutTest : public MultimediaTest {};

TEST_F(WaveOutTest, PlayedFileReachesTheSinkByteForByteWithDonesInOrder) {
  if (!requireTool("sox")) return;
  const auto source = hostPath("tone.wav");
  // sox writes 1.0 s of 16-bit stereo at 22050 Hz: 22050 × 4 = 88200 bytes, which is also the byte
  // rate.
  ASSERT_TRUE(run("sox -n -r 22050 -c 2 -b 16 " + source.string() + " synth 1.0 sine 440 sine 660"));
  auto bytes = wavData(source);
  ASSERT_EQ(bytes.size(), 88200u);
  const auto sinkPath = hostPath("out.wav");
  mm::setWaveOutToFile(sinkPath.string());
  HWND w = startWindow();

  PCMWAVEFORMAT fmt = pcmFormat(22050, 2, 16);
  HWAVEOUT h = 0;
  ASSERT_EQ(waveOutOpen(&h, 0, &fmt.wf, w, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  // One block over 64 KB, then the rest.
  WAVEHDR big, rest;
  big.lpData = reinterpret_cast<LPSTR>(bytes.data());
  // 70000 is above 65536, so one header larger than 64 KB is played whole; rest holds the other
  // 18200 bytes.
  big.dwBufferLength = 70000;
  rest.lpData = reinterpret_cast<LPSTR>(bytes.data() + 70000);
  rest.dwBufferLength = static_cast<DWORD>(bytes.size() - 70000);
  for (WAVEHDR* hdr : {&big, &rest}) {
    ASSERT_EQ(waveOutPrepareHeader(h, hdr, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    // Prepare sets only WHDR_PREPARED, and write adds WHDR_INQUEUE.
    ASSERT_EQ(hdr->dwFlags, WHDR_PREPARED);
    ASSERT_EQ(waveOutWrite(h, hdr, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(hdr->dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  }
  // The first block ends at 70000 / 88200 s = 793.65 ms: done at 794 ms, not before.
  clock().advanceTo(793);
  EXPECT_FALSE(big.dwFlags & WHDR_DONE);
  clock().advanceTo(794);
  EXPECT_EQ(big.dwFlags, WHDR_PREPARED | WHDR_DONE);
  EXPECT_TRUE(rest.dwFlags & WHDR_INQUEUE);
  // By 1094 ms rest has played too: its 18200 bytes take about 206 ms after 794.
  advance(300);
  EXPECT_EQ(rest.dwFlags, WHDR_PREPARED | WHDR_DONE);

  for (WAVEHDR* hdr : {&big, &rest}) EXPECT_EQ(waveOutUnprepareHeader(h, hdr, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  // Unprepare clears WHDR_PREPARED and leaves WHDR_DONE.
  EXPECT_EQ(big.dwFlags, WHDR_DONE);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  runUntilIdle();

  // Open, one done per block with that header in lParam, then close, each with the device in
  // wParam.
  const auto msgs = messagesIn(MM_WOM_OPEN, MM_WOM_DONE);
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_EQ(msgs[0].message, MM_WOM_OPEN);
  EXPECT_EQ(msgs[1].message, MM_WOM_DONE);
  EXPECT_EQ(msgs[1].lParam, reinterpret_cast<LPARAM>(&big));
  EXPECT_EQ(msgs[2].message, MM_WOM_DONE);
  EXPECT_EQ(msgs[2].lParam, reinterpret_cast<LPARAM>(&rest));
  EXPECT_EQ(msgs[3].message, MM_WOM_CLOSE);
  for (const auto& m : msgs) EXPECT_EQ(m.wParam, h);

  EXPECT_EQ(wavData(sinkPath), bytes);
  // The device's own capture outlives it, with each block's start time.
  ASSERT_EQ(mm::closedWaveOutCaptures().size(), 1u);
  const auto& capture = mm::closedWaveOutCaptures()[0];
  EXPECT_EQ(capture.bytes, bytes);
  ASSERT_EQ(capture.blocks.size(), 2u);
  // The second block starts at byte 70000 of the capture, where big ended.
  EXPECT_EQ(capture.blocks[1].captureOffset, 70000u);
  EXPECT_EQ(hw::readWavInfo(sinkPath).format.samplesPerSec, 22050u);
}

TEST_F(WaveOutTest, PositionFollowsPauseRestartAndReset) {
  // The raw pointer lets the test read the sink after ownership moves to the endpoints.
  auto memory = std::make_unique<hw::MemorySink>();
  hw::MemorySink* sink = memory.get();
  mm::setWaveOutSink(std::move(memory));
  HWND w = startWindow();
  PCMWAVEFORMAT fmt = pcmFormat(11025, 1, 8);
  HWAVEOUT h = 0;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &fmt.wf, w, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  std::vector<std::uint8_t> samples(11025);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 7);
  WAVEHDR hdr, second;
  hdr.lpData = reinterpret_cast<LPSTR>(samples.data());
  hdr.dwBufferLength = 11025;
  // second is a copy of hdr made before either is prepared, so both point at the same buffer.
  second = hdr;
  waveOutPrepareHeader(h, &hdr, sizeof hdr);
  waveOutPrepareHeader(h, &second, sizeof second);
  waveOutWrite(h, &hdr, sizeof hdr);
  waveOutWrite(h, &second, sizeof second);

  auto position = [&](UINT type) {
    MMTIME t;
    t.wType = type;
    EXPECT_EQ(waveOutGetPosition(h, &t, sizeof t), MMSYSERR_NOERROR);
    EXPECT_EQ(t.wType, type);
    return t.u.sample;
  };
  const TimeMs start = clock().now();
  clock().advanceTo(start + 200);
  // 200 ms at 11025 samples per second is 2205 samples.
  EXPECT_EQ(position(TIME_SAMPLES), 2205u);
  ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
  advance(500);
  // The position holds while paused; 2205 × 1000 / 11025 = 200 ms.
  EXPECT_EQ(position(TIME_SAMPLES), 2205u);
  EXPECT_EQ(position(TIME_MS), 200u);
  ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
  clock().advanceTo(clock().now() + 300);
  // 500 ms played in all is 5512.5 one-byte frames, counted as 5512.
  EXPECT_EQ(position(TIME_BYTES), 5512u);

  // Still queued: neither unprepare nor close may go on.
  EXPECT_EQ(waveOutUnprepareHeader(h, &hdr, sizeof hdr), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);

  // Reset marks both queued headers done, zeroes the position and posts their MM_WOM_DONE in queue
  // order.
  ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
  EXPECT_EQ(hdr.dwFlags, WHDR_PREPARED | WHDR_DONE);
  EXPECT_EQ(second.dwFlags, WHDR_PREPARED | WHDR_DONE);
  EXPECT_EQ(position(TIME_SAMPLES), 0u);
  runUntilIdle();
  const auto dones = only(MM_WOM_DONE);
  ASSERT_EQ(dones.size(), 2u);
  EXPECT_EQ(dones[0].lParam, reinterpret_cast<LPARAM>(&hdr));
  EXPECT_EQ(dones[1].lParam, reinterpret_cast<LPARAM>(&second));
  // What played before the reset reached the sink unchanged.
  ASSERT_EQ(sink->bytes().size(), 5512u);
  EXPECT_TRUE(std::equal(sink->bytes().begin(), sink->bytes().end(), samples.begin()));

  // A forced position type answers whatever the caller asked.
  mm::waveSettings().forcedPositionType = TIME_BYTES;
  MMTIME t;
  t.wType = TIME_SAMPLES;
  waveOutGetPosition(h, &t, sizeof t);
  EXPECT_EQ(t.wType, TIME_BYTES);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(WaveOutTest, FormatsOutsideTheCardsTableAreRefused) {
  struct Case {
    const char* what;
    PCMWAVEFORMAT format;
    MMRESULT expected;
  };
  PCMWAVEFORMAT adpcm = pcmFormat(22050, 1, 8);
  adpcm.wf.wFormatTag = 2;
  PCMWAVEFORMAT badAlign = pcmFormat(22050, 2, 16);
  // Stereo 16-bit needs 4 bytes per frame, so 2 does not match.
  badAlign.wf.nBlockAlign = 2;
  const Case cases[] = {
      {"card rate", pcmFormat(22050, 1, 8), MMSYSERR_NOERROR},
      {"48 kHz 16-bit stereo", pcmFormat(48000, 2, 16), MMSYSERR_NOERROR},
      {"5512 Hz", pcmFormat(5512, 1, 8), MMSYSERR_NOERROR},
      {"rate not on the codec", pcmFormat(12345, 1, 8), WAVERR_BADFORMAT},
      {"above 48 kHz", pcmFormat(96000, 1, 16), WAVERR_BADFORMAT},
      {"24 bits", pcmFormat(22050, 1, 24), WAVERR_BADFORMAT},
      {"three channels", pcmFormat(22050, 3, 8), WAVERR_BADFORMAT},
      {"not PCM", adpcm, WAVERR_BADFORMAT},
      {"block align wrong", badAlign, WAVERR_BADFORMAT},
  };
  for (const auto& c : cases) {
    // A query needs no handle, because checkOpen returns before it looks at one; both directions
    // use the same table.
    EXPECT_EQ(waveOutOpen(nullptr, 0, &c.format.wf, 0, 0, WAVE_FORMAT_QUERY), c.expected) << c.what;
    EXPECT_EQ(waveInOpen(nullptr, 0, &c.format.wf, 0, 0, WAVE_FORMAT_QUERY), c.expected) << c.what;
  }
  EXPECT_EQ(handles().liveCount(HandleType::WaveOut), 0u);
  HWAVEOUT h = 0;
  PCMWAVEFORMAT odd = pcmFormat(12345, 1, 8);
  // A refused open leaves h at 0.
  EXPECT_EQ(waveOutOpen(&h, 0, &odd.wf, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  EXPECT_EQ(h, 0);
  // Device 1 is neither 0 nor WAVE_MAPPER. The id is checked before the format, so the id error is
  // the one returned.
  EXPECT_EQ(waveOutOpen(&h, 1, &odd.wf, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(log().last("wave")->number("result"), MMSYSERR_BADDEVICEID);
}

TEST_F(WaveOutTest, HeaderRulesAndInjectedFailures) {
  PCMWAVEFORMAT fmt = pcmFormat(22050, 1, 8);
  HWAVEOUT h = 0;
  failures().arm("mm.waveout.open", FailureRule::nth(1));
  EXPECT_EQ(waveOutOpen(&h, 0, &fmt.wf, 0, 0, CALLBACK_NULL), MMSYSERR_NOMEM);
  ASSERT_EQ(waveOutOpen(&h, 0, &fmt.wf, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  HWAVEOUT second = 0;
  // Only one output device may be live at a time.
  EXPECT_EQ(waveOutOpen(&second, 0, &fmt.wf, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);

  std::vector<char> data(100, 'x');
  WAVEHDR hdr;
  hdr.lpData = data.data();
  hdr.dwBufferLength = 100;
  EXPECT_EQ(waveOutWrite(h, &hdr, sizeof hdr), WAVERR_UNPREPARED);
  // A size one byte short of a WAVEHDR is refused before any failure point is reached.
  EXPECT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr - 1), MMSYSERR_INVALPARAM);
  failures().arm("mm.waveout.prepare", FailureRule::nth(1, MMSYSERR_ERROR));
  EXPECT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_ERROR);
  ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
  failures().arm("mm.waveout.write", FailureRule::nth(1));
  EXPECT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMSYSERR_NOMEM);
  // A failed write leaves the header out of the queue.
  EXPECT_FALSE(hdr.dwFlags & WHDR_INQUEUE);
  EXPECT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutWrite(h, &hdr, sizeof hdr), WAVERR_STILLPLAYING);
  // 100 bytes at 22050 bytes per second play in about 4.5 ms.
  advance(10);
  EXPECT_TRUE(hdr.dwFlags & WHDR_DONE);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMSYSERR_INVALHANDLE);

  char text[64];
  EXPECT_EQ(waveOutGetErrorText(WAVERR_BADFORMAT, text, sizeof text), MMSYSERR_NOERROR);
  EXPECT_STRNE(text, "");
  EXPECT_EQ(waveOutGetErrorText(999, text, sizeof text), MMSYSERR_BADERRNUM);
  char tiny[5];
  waveOutGetErrorText(WAVERR_BADFORMAT, tiny, sizeof tiny);
  // Five characters of room give four of text plus the NUL.
  EXPECT_EQ(std::string(tiny).size(), 4u);
}

TEST_F(WaveOutTest, LoopedBlocksPlayEveryPass) {
  auto memory = std::make_unique<hw::MemorySink>();
  hw::MemorySink* sink = memory.get();
  mm::setWaveOutSink(std::move(memory));
  PCMWAVEFORMAT fmt = pcmFormat(8000, 1, 8);
  HWAVEOUT h = 0;
  ASSERT_EQ(waveOutOpen(&h, 0, &fmt.wf, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::vector<char> a(80, 'a'), b(40, 'b');
  WAVEHDR ha, hb;
  ha.lpData = a.data();
  ha.dwBufferLength = 80;
  ha.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  ha.dwLoops = 3;
  hb.lpData = b.data();
  hb.dwBufferLength = 40;
  waveOutPrepareHeader(h, &ha, sizeof ha);
  waveOutPrepareHeader(h, &hb, sizeof hb);
  waveOutWrite(h, &ha, sizeof ha);
  waveOutWrite(h, &hb, sizeof hb);
  advance(100);
  EXPECT_TRUE(hb.dwFlags & WHDR_DONE);
  // With BEGINLOOP and ENDLOOP on one header and dwLoops 3, the 80 bytes play three times, bytes 0
  // to 239, and then hb's 40 follow: 280 bytes, 35 ms at 8000 bytes per second.
  ASSERT_EQ(sink->bytes().size(), 280u);
  EXPECT_EQ(sink->bytes()[239], 'a');
  EXPECT_EQ(sink->bytes()[240], 'b');
  waveOutClose(h);
}

}  // namespace
}  // namespace px::testing
