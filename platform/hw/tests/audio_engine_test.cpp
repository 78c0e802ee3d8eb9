/*
 * Drives WaveOutEngine and WaveInEngine on the machine test clock and checks, to the millisecond,
 * when blocks are handed back, what the byte position reads, and what the capture and sinks hold.
 * Every expected time comes from the byte rate, which is rate times channels times bytes a sample:
 * 8000 Hz mono 8-bit is 8000 bytes a second, so 800 bytes take 100 ms. Output tests record each
 * block's done time in doneAt through queueTimed. Input tests hand the engine caller-owned buffers
 * and record the byte count each callback reports. Each test advances the clock to one millisecond
 * before the expected time and then onto it.
 */
#include "platform/hw/wavengine.h"
#include "platform/hw/wavfile.h"

#include "platform/testing/fixture.h"

#include <functional>
#include <numeric>

namespace px::hw {
namespace {

// Bytes first, first + 1, and so on, wrapping at 256: counting(3, 254) is 254, 255, 0. A different
// `first` lets blocks be told apart in the capture.
std::vector<std::uint8_t> counting(std::size_t bytes, std::uint8_t first = 0) {
  std::vector<std::uint8_t> out(bytes);
  std::iota(out.begin(), out.end(), first);
  return out;
}

class AudioEngineTest : public px::testing::MachineTest {
 protected:
  // Queues `bytes` and records the clock time at which the block is handed back.
  void queueTimed(WaveOutEngine& engine, const std::vector<std::uint8_t>& bytes, OutputBlock extra = {}) {
    // Only the bytes and the callback are set here, so the loop flags and count passed in `extra`
    // reach the engine unchanged.
    extra.bytes = bytes;
    // Records clock().now() when the engine calls back; tests that loop over cases clear doneAt
    // first.
    extra.done = [this] { doneAt.push_back(clock().now()); };
    engine.queue(std::move(extra));
  }
  std::vector<TimeMs> doneAt;
};

TEST_F(AudioEngineTest, BlockCompletesExactlyWhenItsBytesHavePlayedAtTheByteRate) {
  struct Case {
    AudioFormat format;
    std::size_t bytes;
    TimeMs done_ms;
  };
  // Each done time is the byte count over the byte rate, rounded up to a whole millisecond: 17640
  // bytes at 176400 B/s is exactly 100 ms, and 1000 bytes at 11025 B/s is 90.70 ms, so 91.
  const Case cases[] = {
      {{11025, 1, 8}, 11025, 1000},   // 11025 B/s
      {{22050, 2, 16}, 88200, 1000},  // 88200 B/s
      {{44100, 2, 16}, 17640, 100},   // 176400 B/s
      {{8000, 1, 16}, 1600, 100},     // 16000 B/s
      {{48000, 2, 8}, 960, 10},       // 96000 B/s
      {{11025, 1, 8}, 1000, 91},      // 90.70 ms: done at the first whole millisecond after
  };
  for (const auto& c : cases) {
    doneAt.clear();
    const TimeMs start = clock().now();
    const auto bytes = counting(c.bytes);
    // With no sink, the engine still keeps what it played in capture(), which is checked below.
    WaveOutEngine engine(c.format, nullptr);
    queueTimed(engine, bytes);
    // One millisecond short of the expected time the block must still be out, so an early
    // hand-back fails here.
    advance(c.done_ms - 1);
    EXPECT_TRUE(doneAt.empty()) << c.format.rate_hz << " " << c.bytes;
    advance(1);
    ASSERT_EQ(doneAt.size(), 1u) << c.format.rate_hz << " " << c.bytes;
    EXPECT_EQ(doneAt[0] - start, c.done_ms);
    // Once the block is handed back, the position covers the whole block.
    EXPECT_EQ(engine.positionBytes(), c.bytes);
    EXPECT_EQ(engine.capture().bytes, bytes);
  }
}

TEST_F(AudioEngineTest, PositionIsInterpolatedFromTheClockMidBlock) {
  WaveOutEngine engine({11025, 2, 16}, nullptr);  // 44100 B/s, 4 bytes a sample frame
  const auto bytes = counting(44100);
  queueTimed(engine, bytes);
  // 250 ms at 44100 B/s is 11025 bytes. Samples are 4-byte frames, so 11025 / 4 = 2756.25 reads as
  // 2756.
  advance(250);
  EXPECT_EQ(engine.positionBytes(), 11025u);
  EXPECT_EQ(engine.positionSamples(), 2756u);
  advance(1);
  EXPECT_EQ(engine.positionBytes(), 11069u);  // 251 ms x 44.1 bytes
  EXPECT_TRUE(doneAt.empty());
}

TEST_F(AudioEngineTest, ConsecutiveBlocksPlayWithoutGapsOrRoundingDrift) {
  // 1000 bytes at 11025 B/s is 90.7 ms: rounding each block up would drift by 0.3 ms a block.
  WaveOutEngine engine({11025, 1, 8}, nullptr);
  std::vector<std::vector<std::uint8_t>> blocks;
  // Block i starts with byte i, so each block's first byte identifies it in the capture.
  for (int i = 0; i < 100; ++i) blocks.push_back(counting(1000, static_cast<std::uint8_t>(i)));
  for (auto& b : blocks) queueTimed(engine, b);
  advance(10000);
  ASSERT_EQ(doneAt.size(), 100u);
  for (std::size_t i = 0; i < doneAt.size(); ++i) {
    // Block i ends after (i + 1) x 1000 bytes, and its time is that x 1000 / 11025 rounded up; the
    // + 11024 makes the integer division round up, so block 0 gives 1011024 / 11025 = 91. The
    // expected times come from the running byte total, not from a sum of rounded block lengths.
    const TimeMs exact_ceil = ((i + 1) * 1000 * 1000 + 11024) / 11025;
    EXPECT_EQ(doneAt[i], exact_ceil) << "block " << i;
  }
  ASSERT_EQ(engine.capture().blocks.size(), 100u);
  EXPECT_EQ(engine.capture().blocks[10].start_ms, 907u);  // 10000 bytes began at 907.03 ms
  EXPECT_EQ(engine.capture().bytes.size(), 100000u);
  // Byte 5000 is the first byte of the sixth block, and that byte is 5.
  EXPECT_EQ(engine.capture().bytes[5000], blocks[5][0]);
}

TEST_F(AudioEngineTest, ABlockQueuedAfterAnUnderrunStartsWhenItIsQueued) {
  WaveOutEngine engine({8000, 1, 8}, nullptr);
  const auto a = counting(800), b = counting(400);
  queueTimed(engine, a);
  advance(500);  // a is done at 100, then silence
  EXPECT_EQ(engine.positionBytes(), 800u);
  // Queued after 400 ms of silence, b's 400 bytes take 50 ms from now (500), so it is done at 550
  // and not 150. The silence is not counted into the stream.
  queueTimed(engine, b);
  advance(49);
  EXPECT_EQ(doneAt.size(), 1u);
  advance(1);
  ASSERT_EQ(doneAt.size(), 2u);
  EXPECT_EQ(doneAt[1], 550u);
  EXPECT_EQ(engine.capture().blocks[1].start_ms, 500u);
}

TEST_F(AudioEngineTest, PauseFreezesPositionAndResumeContinuesWhereItStopped) {
  MemorySink sink;
  WaveOutEngine engine({8000, 1, 8}, &sink);
  const auto bytes = counting(800);
  queueTimed(engine, bytes);
  // 30 ms at 8000 B/s is 240 bytes.
  advance(30);
  engine.pause();
  EXPECT_EQ(engine.positionBytes(), 240u);
  EXPECT_EQ(sink.bytes().size(), 240u);  // the sink has exactly what was heard
  // Paused time moves neither the position nor the done time.
  advance(1000);
  EXPECT_EQ(engine.positionBytes(), 240u);
  EXPECT_TRUE(doneAt.empty());
  engine.resume();
  // The remaining 560 bytes take 70 ms after the resume: 30 + 1000 + 70 = 1100.
  advance(69);
  EXPECT_TRUE(doneAt.empty());
  advance(1);
  ASSERT_EQ(doneAt.size(), 1u);
  EXPECT_EQ(doneAt[0], 1100u);
  EXPECT_EQ(sink.bytes(), bytes);
}

// A WAV file takes each block whole once it has played; any other sink as the block plays.
TEST_F(AudioEngineTest, WavFileSinkGetsEachBlockWholeWhenItHasPlayedOtherSinksAsItPlays) {
  MemorySink memory;
  WavFileSink file(machine().config().directory / "out.wav");
  struct Case {
    AudioSink* sink;
    std::function<std::uint64_t()> received;
    std::uint64_t after500ms;
  };
  // The memory sink gets bytes as they play, 4000 after 500 ms at 8000 B/s. The file sink gets
  // nothing until the first 8000-byte block is done at 1000 ms.
  const std::vector<Case> cases = {{&memory, [&] { return std::uint64_t{memory.bytes().size()}; }, 4000},
                                   {&file, [&] { return file.dataBytes(); }, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sink == &file ? "file" : "memory");
    doneAt.clear();
    // Each case gets a fresh engine writing only to its own sink.
    WaveOutEngine engine({8000, 1, 8}, c.sink);
    const auto first = counting(8000);
    const auto second = counting(8000, 7);
    queueTimed(engine, first);
    queueTimed(engine, second);
    advance(500);
    EXPECT_EQ(c.received(), c.after500ms);
    EXPECT_EQ(engine.positionBytes(), 4000u);  // the position follows the clock either way
    advance(500);
    ASSERT_EQ(doneAt.size(), 1u);
    EXPECT_EQ(c.received(), 8000u);
    // This is 250 ms into the second block, so the pause hands over its 2000 played bytes, making
    // 10000.
    advance(250);
    engine.pause();  // a pause hands over what has played of the block
    EXPECT_EQ(c.received(), 10000u);
    engine.resume();
    advance(750);
    EXPECT_EQ(c.received(), 16000u);
  }
  // The memory sink's total is unchanged by the file case, because that case's engine never wrote
  // to it.
  EXPECT_EQ(memory.bytes().size(), 16000u);
}

TEST_F(AudioEngineTest, PausedEngineHoldsNewBlocksUntilResumed) {
  WaveOutEngine engine({8000, 1, 8}, nullptr);
  engine.pause();
  const auto bytes = counting(80);
  queueTimed(engine, bytes);
  advance(500);
  EXPECT_EQ(engine.positionBytes(), 0u);
  engine.resume();
  advance(10);
  // The 500 paused milliseconds do not count: 80 bytes take 10 ms from the resume at 500, so the
  // block is done at 510.
  EXPECT_EQ(doneAt, std::vector<TimeMs>{510});
}

TEST_F(AudioEngineTest, ResetHandsBackEveryBlockAtOnceInOrderAndZeroesThePosition) {
  MemorySink sink;
  WaveOutEngine engine({8000, 1, 8}, &sink);
  std::vector<int> order;
  const auto a = counting(800), b = counting(800);
  // Each block's callback logs its number, so the order in which reset hands the playing and the
  // queued block back can be checked.
  engine.queue({a, false, false, 1, [&] { order.push_back(1); }});
  engine.queue({b, false, false, 1, [&] { order.push_back(2); }});
  advance(25);
  engine.reset();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(engine.positionBytes(), 0u);
  EXPECT_EQ(engine.queuedBlocks(), 0u);
  // 25 ms at 8000 B/s: the sink holds the 200 bytes heard before the reset.
  EXPECT_EQ(sink.bytes().size(), 200u);
  // After the reset, no clock event is left pending.
  EXPECT_FALSE(clock().nextDue().has_value());
  // Playing again counts from 0.
  queueTimed(engine, a);
  // 50 ms of a is 400 bytes, so the position starts again at 0 rather than at 200.
  advance(50);
  EXPECT_EQ(engine.positionBytes(), 400u);
}

TEST_F(AudioEngineTest, LoopedBlocksReplayAndAreHandedBackOnlyAfterTheLastPass) {
  WaveOutEngine engine({8000, 1, 8}, nullptr);
  const auto a = counting(80, 0), b = counting(80, 100), c = counting(80, 200);
  // a opens a loop of 3 passes, b closes it, and c follows. Each block is 80 bytes, or 10 ms.
  queueTimed(engine, a, {{}, true, false, 3, {}});
  queueTimed(engine, b, {{}, false, true, 1, {}});
  queueTimed(engine, c);
  advance(69);
  // a and b both come back at 60 ms, after the third pass, and not after their first play.
  EXPECT_EQ(doneAt, (std::vector<TimeMs>{60, 60}));
  advance(1);  // 3 passes of a+b = 60 ms, then c
  EXPECT_EQ(doneAt, (std::vector<TimeMs>{60, 60, 70}));
  // Three passes of a and b plus c make 7 blocks of 80 bytes.
  ASSERT_EQ(engine.capture().bytes.size(), 7u * 80u);
  EXPECT_EQ(engine.capture().bytes[160], 0);    // second pass starts with a
  // Byte 480 starts the seventh block, c, whose first byte is 200.
  EXPECT_EQ(engine.capture().bytes[480], 200);  // c after the third pass
}

TEST_F(AudioEngineTest, BreakLoopEndsTheLoopAfterTheCurrentPass) {
  WaveOutEngine engine({8000, 1, 8}, nullptr);
  const auto a = counting(80);
  // a both opens and closes a 1000-pass loop, at 10 ms a pass.
  queueTimed(engine, a, {{}, true, true, 1000, {}});
  advance(25);  // in the third pass
  engine.breakLoop();
  advance(100);
  // The third pass ends at 30 ms. The position counts every replayed byte: 3 x 80 = 240.
  EXPECT_EQ(doneAt, std::vector<TimeMs>{30});
  EXPECT_EQ(engine.positionBytes(), 240u);
}

TEST_F(AudioEngineTest, SinkReceivesBytesWhilePlayingNotOnlyAtBlockEnds) {
  MemorySink sink;
  WaveOutEngine engine({44100, 2, 16}, &sink);
  const auto bytes = counting(176400);  // one second
  queueTimed(engine, bytes);
  advance(100);
  // At 176400 B/s, 100 ms is 17640 bytes. The sink may trail by up to 20 x 177 bytes (about 20 ms
  // of sound) but is never ahead, and one stream is begun for the whole block.
  EXPECT_GE(sink.bytes().size(), 176400u / 10 - 20 * 177);
  EXPECT_LE(sink.bytes().size(), 176400u / 10);
  EXPECT_EQ(sink.streamsBegun(), 1);
}

TEST_F(AudioEngineTest, InputFillsBlocksFromTheSourceAtTheByteRate) {
  RampSource ramp;
  WaveInEngine engine({11025, 1, 8}, ramp);
  // 1103 + 1102 = 2205 bytes, which is 200 ms at 11025 B/s.
  std::vector<std::uint8_t> a(1103), b(1102);
  std::vector<std::pair<TimeMs, std::size_t>> done;
  auto record = [&](std::size_t n) { done.emplace_back(clock().now(), n); };
  engine.queue({a, record});
  engine.queue({b, record});
  advance(500);
  EXPECT_TRUE(done.empty());  // not started
  engine.start();
  advance(100);
  EXPECT_TRUE(done.empty());
  advance(1);
  // 1103 bytes take 100.04 ms after the start at 500, so the first block is reported at 601 and
  // not at 600.
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0], (std::pair<TimeMs, std::size_t>{601, 1103}));  // 100.04 ms
  advance(99);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[1], (std::pair<TimeMs, std::size_t>{700, 1102}));  // 2205 bytes: 200 ms
  // In this 8-bit mono format the ramp gives byte i the low byte of i, and it carries on into b
  // where a left off.
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], static_cast<std::uint8_t>(i));
  EXPECT_EQ(b[0], static_cast<std::uint8_t>(1103));
}

TEST_F(AudioEngineTest, InputResetReturnsThePartialBlockWithItsBytesAndTheRestEmpty) {
  RampSource ramp;
  WaveInEngine engine({8000, 2, 16}, ramp);  // 32000 B/s
  std::vector<std::uint8_t> a(3200), b(3200);
  std::vector<std::size_t> recorded;
  engine.queue({a, [&](std::size_t n) { recorded.push_back(n); }});
  engine.queue({b, [&](std::size_t n) { recorded.push_back(n); }});
  engine.start();
  // 25 ms at 32000 B/s is 800 bytes, or 200 four-byte frames.
  advance(25);
  EXPECT_EQ(engine.positionBytes(), 800u);
  EXPECT_EQ(engine.positionSamples(), 200u);
  engine.reset();
  // Reset returns a with the 800 bytes it holds and b with none, in queue order, and stops the
  // engine.
  EXPECT_EQ(recorded, (std::vector<std::size_t>{800, 0}));
  EXPECT_EQ(engine.positionBytes(), 0u);
  EXPECT_FALSE(engine.started());
  EXPECT_EQ(a[4 * 199], 199);  // frame 199, left low byte
}

// A position asked between the engine's own events answers bytes that are already in the
// block: what a program reads there up to the position is what came in, and reading ahead of
// the events changes nothing in what the block ends up holding.
TEST_F(AudioEngineTest, InputHoldsEveryByteUpToThePositionItAnswers) {
  RampSource ramp;
  WaveInEngine engine({8000, 2, 16}, ramp);  // 32000 B/s: 32 bytes a millisecond
  std::vector<std::uint8_t> a(3200, 0xCC);
  std::size_t recorded = 0;
  engine.queue({a, [&](std::size_t n) { recorded = n; }});
  engine.start();
  for (const TimeMs step : {3, 5, 1, 7, 9}) {  // between the 20 ms feeds and across one
    advance(step);
    const std::uint64_t position = engine.positionBytes();
    ASSERT_GT(position, 0u);
    for (std::uint64_t i = 0; i < position; ++i) ASSERT_EQ(a[i], RampSource::byteAt({8000, 2, 16}, i)) << i;
    EXPECT_EQ(a[position], 0xCC) << "no byte past the position";
  }
  // 3200 bytes are 100 ms, so the block is full and reported within this advance.
  advance(100);
  EXPECT_EQ(recorded, a.size());
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], RampSource::byteAt({8000, 2, 16}, i)) << i;
}

TEST_F(AudioEngineTest, InputStopReturnsThePartialBlockAndKeepsTheRestQueued) {
  SilenceSource silence;
  WaveInEngine engine({8000, 1, 8}, silence);
  std::vector<std::uint8_t> a(800, 7), b(800, 7);
  std::vector<std::size_t> recorded;
  engine.queue({a, [&](std::size_t n) { recorded.push_back(n); }});
  engine.queue({b, [&](std::size_t n) { recorded.push_back(n); }});
  engine.start();
  // 10 ms at 8000 B/s is 80 bytes.
  advance(10);
  engine.stop();
  EXPECT_EQ(recorded, std::vector<std::size_t>{80});
  // The silence source writes 128 for 8-bit. Bytes past the reported count keep their 7.
  EXPECT_EQ(a[79], 128);
  EXPECT_EQ(a[80], 7);
  EXPECT_EQ(engine.queuedBlocks(), 1u);
  // While stopped, b stays queued and unfilled.
  advance(500);
  EXPECT_EQ(recorded.size(), 1u);
  engine.start();
  advance(100);
  // After the restart, b's 800 bytes fill in 100 ms.
  EXPECT_EQ(recorded, (std::vector<std::size_t>{80, 800}));
}

}  // namespace
}  // namespace px::hw
