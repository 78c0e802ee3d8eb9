// The codec's playback and capture engines on the machine clock. Output consumes queued
// blocks at the format's byte rate into a sink through a mixer line; input fills queued
// blocks from a source at the byte rate. Block ends are clock events, so a block's completion
// happens at its virtual time whether or not any program runs; positions in between are
// interpolated from the clock. Every byte played or recorded is kept in a capture for tests.
#pragma once

#include "platform/core/clock.h"
#include "platform/hw/audiomixer.h"
#include "platform/hw/endpoint.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace px::hw {

// Sinks are fed at least this often while a block plays, so host audio never waits a block.
inline constexpr TimeMs kFeedSlice_ms = 20;

// Where a stream running at a constant byte rate is at each clock time. Counted from an
// anchor so that rounding never accumulates over blocks: a byte's time is the first whole
// millisecond at which it has been played.
class ByteTimeline {
 public:
  explicit ByteTimeline(std::uint32_t bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {}
  void anchor(TimeMs at_ms, std::uint64_t bytes) {
    anchor_ms_ = at_ms;
    anchorBytes_ = bytes;
  }
  std::uint64_t bytesAt(TimeMs t_ms) const;
  // When `bytes` (at or after the anchor) have all passed: the ceiling of the exact time.
  TimeMs timeOf(std::uint64_t bytes) const;
  // When the byte at `bytes` begins: the floor of the exact time.
  TimeMs startOf(std::uint64_t bytes) const;

 private:
  std::uint32_t bytesPerSecond_;
  TimeMs anchor_ms_ = 0;
  std::uint64_t anchorBytes_ = 0;
};

// One clock event at a time, cancelled on destruction.
class EngineEvent {
 public:
  EngineEvent() = default;
  ~EngineEvent() { cancel(); }
  EngineEvent(const EngineEvent&) = delete;
  EngineEvent& operator=(const EngineEvent&) = delete;
  void schedule(TimeMs due_ms, std::function<void()> callback, EventKind kind = EventKind::MaySwitchTasks);
  void cancel();

 private:
  EventId id_ = 0;
};

struct CapturedBlock {
  TimeMs start_ms = 0;             // when its first byte played
  std::uint64_t captureOffset = 0;  // where its bytes begin in WaveCapture::bytes
};

// What a device played or recorded, kept for tests and diagnostics. Only the first
// kWaveCaptureKeptBytes are kept, so a long session does not grow with what it plays;
// `totalBytes` counts everything.
inline constexpr std::size_t kWaveCaptureKeptBytes = 32u * 1024 * 1024;

struct WaveCapture {
  std::vector<std::uint8_t> bytes;   // as the program supplied them (before the mixer)
  std::vector<CapturedBlock> blocks;  // one per block played (each pass of a loop)
  std::uint64_t totalBytes = 0;
  bool keepBytes = true;  // off: only the block list and the total are kept

  void append(std::span<const std::uint8_t> piece) {
    totalBytes += piece.size();
    if (!keepBytes) return;
    const std::size_t room = kWaveCaptureKeptBytes - std::min(bytes.size(), kWaveCaptureKeptBytes);
    const std::size_t kept = std::min(room, piece.size());
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(kept));
  }
};

struct OutputBlock {
  std::span<const std::uint8_t> bytes;  // the caller keeps it alive until `done` runs
  bool beginsLoop = false;
  bool endsLoop = false;
  std::uint32_t loops = 1;  // on the block that begins a loop: passes through it
  std::function<void()> done;  // runs in a clock event that switches no task: may post, never send
};

class WaveOutEngine {
 public:
  // `sink` may be null (nothing audible; the capture still records). Throws EndpointError
  // when the sink refuses the format.
  WaveOutEngine(const AudioFormat& format, AudioSink* sink, MixerLine line = MixerLine::Wave);
  ~WaveOutEngine();
  WaveOutEngine(const WaveOutEngine&) = delete;
  WaveOutEngine& operator=(const WaveOutEngine&) = delete;

  void queue(OutputBlock block);
  void pause();
  void resume();
  // Stops, hands every queued block back (done, in order) and sets the position to 0.
  void reset();
  // The loop playing ends after its current pass; playback goes on past it.
  void breakLoop();

  bool paused() const { return paused_; }
  std::size_t queuedBlocks() const { return blocks_.size(); }
  const AudioFormat& format() const { return format_; }
  std::uint64_t positionBytes() const;
  std::uint64_t positionSamples() const { return positionBytes() / format_.bytesPerFrame(); }
  const WaveCapture& capture() const { return capture_; }

 private:
  void startBlock(TimeMs start_ms);
  void scheduleNext();
  void onEvent();
  void feedTo(std::uint64_t bytes);
  void writeThroughLine(std::span<const std::uint8_t> piece);
  void finishBlock();
  std::vector<std::function<void()>> takeFinishedBlocks();
  std::uint64_t blockEndBytes() const { return blockStartBytes_ + blocks_[cursor_].bytes.size(); }

  AudioFormat format_;
  AudioSink* sink_;
  MixerLine line_;
  ByteTimeline timeline_;
  EngineEvent event_;
  std::deque<OutputBlock> blocks_;
  std::size_t cursor_ = 0;         // the block playing or next to play
  bool blockActive_ = false;       // blocks_[cursor_] has begun
  bool running_ = false;           // the timeline moves (a block is active and not paused)
  bool paused_ = false;
  std::uint64_t frozenBytes_ = 0;  // the position while not running
  std::uint64_t blockStartBytes_ = 0;
  std::uint64_t fedBytes_ = 0;     // position up to which sink and capture have the bytes
  bool inLoop_ = false;
  std::size_t loopStart_ = 0;
  std::uint32_t loopsLeft_ = 0;
  WaveCapture capture_;
  std::vector<std::uint8_t> scratch_;
};

struct InputBlock {
  std::span<std::uint8_t> bytes;  // the caller keeps it alive until `done` runs
  std::function<void(std::size_t bytesRecorded)> done;
};

class WaveInEngine {
 public:
  // Throws EndpointError when the source refuses the format.
  WaveInEngine(const AudioFormat& format, AudioSource& source);
  ~WaveInEngine() = default;
  WaveInEngine(const WaveInEngine&) = delete;
  WaveInEngine& operator=(const WaveInEngine&) = delete;

  void queue(InputBlock block);
  void start();
  // Stops recording; a partly filled block is handed back with what it holds.
  void stop();
  // Stops, hands back the partly filled block with its bytes and the rest with 0; position 0.
  void reset();

  bool started() const { return started_; }
  std::size_t queuedBlocks() const { return blocks_.size(); }
  // Where recording is: the block holds every byte up to here when this answers, so a program
  // that reads its block up to the position finds what came in, not what the block held before.
  std::uint64_t positionBytes();
  std::uint64_t positionSamples() { return positionBytes() / format_.bytesPerFrame(); }
  const WaveCapture& capture() const { return capture_; }

 private:
  std::uint64_t clockBytes() const;  // the position the clock gives, within the active block
  void beginBlock(TimeMs start_ms);
  void scheduleNext();
  void onEvent();
  void fillTo(std::uint64_t bytes);
  void finishBlock();
  void halt();
  std::uint64_t blockEndBytes() const { return blockStartBytes_ + blocks_.front().bytes.size(); }

  AudioFormat format_;
  AudioSource& source_;
  ByteTimeline timeline_;
  EngineEvent event_;
  std::deque<InputBlock> blocks_;
  bool blockActive_ = false;
  bool started_ = false;
  std::uint64_t frozenBytes_ = 0;
  std::uint64_t blockStartBytes_ = 0;
  std::uint64_t filledBytes_ = 0;
  WaveCapture capture_;
};

}  // namespace px::hw
