/*
 * Moves audio through queued blocks at a format's byte rate, driven by events on the machine
 * clock. ByteTimeline maps clock time to a running byte count from an anchor pair, and EngineEvent
 * keeps at most one pending clock event. WaveOutEngine walks its blocks with cursor_, feeds played
 * bytes to the sink and a capture, repeats loop ranges, and hands each block's done callback back
 * once the block is dropped. WaveInEngine reads from its source into the front block as time
 * passes and reports how many bytes each block received. Byte counts run on across blocks;
 * frozenBytes_ holds the count while nothing is running.
 */
#include "platform/hw/wavengine.h"

#include "platform/core/machine.h"
#include "platform/hw/wavfile.h"

#include <algorithm>

namespace px::hw {

// ---- ByteTimeline, EngineEvent

std::uint64_t ByteTimeline::bytesAt(TimeMs t_ms) const {
  if (t_ms <= anchor_ms_) return anchorBytes_;
  // Counts whole bytes since the anchor. At 8000 bytes a second with the anchor at 100 ms and 0
  // bytes, 250 ms gives 150 × 8000 / 1000 = 1200 bytes.
  return anchorBytes_ + (t_ms - anchor_ms_) * bytesPerSecond_ / 1000;
}

TimeMs ByteTimeline::timeOf(std::uint64_t bytes) const {
  if (bytes <= anchorBytes_) return anchor_ms_;
  // Rounds up, so bytesAt of the result reaches `bytes`. With 8000 bytes a second, 1201 bytes
  // gives (1201000 + 7999) / 8000 = 151, so 251 ms, where bytesAt returns 1208.
  return anchor_ms_ + ((bytes - anchorBytes_) * 1000 + bytesPerSecond_ - 1) / bytesPerSecond_;
}

TimeMs ByteTimeline::startOf(std::uint64_t bytes) const {
  if (bytes <= anchorBytes_) return anchor_ms_;
  // Rounds down instead: 1201 bytes gives 250 ms. The next block starts here so its timing does
  // not drift later block by block.
  return anchor_ms_ + (bytes - anchorBytes_) * 1000 / bytesPerSecond_;
}

void EngineEvent::schedule(TimeMs due_ms, std::function<void()> callback, EventKind kind) {
  // Cancelling first keeps a single pending event per EngineEvent.
  cancel();
  id_ = clock().schedule(
      due_ms,
      [this, callback = std::move(callback)] {
        // id_ is cleared before the callback runs, so a callback that schedules again or cancels
        // never acts on the spent id.
        id_ = 0;
        callback();
      },
      kind);
}

void EngineEvent::cancel() {
  if (id_ != 0) clock().cancel(id_);
  id_ = 0;
}

// ---- WaveOutEngine

namespace {

// Host audio is fed every kFeedSlice_ms while a block plays, so it never waits a block. A WAV
// file takes each block whole once the block has played: nobody hears it while it is
// written, and a long play then costs a clock event per block, not fifty a second.
bool fedAsItPlays(const AudioSink* sink) { return dynamic_cast<const WavFileSink*>(sink) == nullptr; }

}  // namespace

WaveOutEngine::WaveOutEngine(const AudioFormat& format, AudioSink* sink, MixerLine line)
    : format_(format), sink_(sink), line_(line), timeline_(format.bytesPerSecond()) {
  // The capture only keeps the bytes when the machine configuration asks for it; a null sink is
  // allowed throughout.
  capture_.keepBytes = machine().config().keepWaveCaptures;
  if (sink_) sink_->begin(format_);
}

WaveOutEngine::~WaveOutEngine() {
  // A file fed whole blocks gets what has played of the current one when a device still
  // playing goes away (only the machine's shutdown does that, before it frees the programs'
  // memory, so the block is still there).
  try {
    if (running_ && !fedAsItPlays(sink_)) feedTo(positionBytes());
  } catch (const EndpointError&) {
    // Nothing to tell while the device goes away: the file keeps what reached it.
  }
  // Cancelling before ending the sink means no onEvent, which captures this, can run afterwards.
  event_.cancel();
  if (sink_) sink_->end();
}

void WaveOutEngine::queue(OutputBlock block) {
  blocks_.push_back(std::move(block));
  if (!paused_ && !blockActive_) {
    // Re-anchoring at now with the frozen count keeps idle time between blocks out of the byte
    // count.
    timeline_.anchor(clock().now(), frozenBytes_);
    startBlock(clock().now());
  }
}

void WaveOutEngine::startBlock(TimeMs start_ms) {
  const OutputBlock& block = blocks_[cursor_];
  // A loop range starts only when not already inside one, so returning to its first block does not
  // reset the count. A loop count of 0 plays once.
  if (block.beginsLoop && !inLoop_) {
    inLoop_ = true;
    loopStart_ = cursor_;
    loopsLeft_ = std::max<std::uint32_t>(block.loops, 1);
  }
  blockActive_ = true;
  running_ = true;
  // Byte counts continue from the frozen position, so the block's offsets are measured from
  // blockStartBytes_.
  blockStartBytes_ = fedBytes_ = frozenBytes_;
  capture_.blocks.push_back({start_ms, capture_.totalBytes});
  scheduleNext();
}

void WaveOutEngine::scheduleNext() {
  const TimeMs end_ms = timeline_.timeOf(blockEndBytes());
  // A feeding sink wakes every kFeedSlice_ms or at the block end, whichever comes first; a WAV
  // file wakes only at the block end.
  event_.schedule(fedAsItPlays(sink_) ? std::min(end_ms, clock().now() + kFeedSlice_ms) : end_ms, [this] { onEvent(); },
                  EventKind::SwitchesNoTask);
}

std::uint64_t WaveOutEngine::positionBytes() const {
  if (!running_) return frozenBytes_;
  // The timeline keeps growing past the block, so the position is clamped to the block end.
  return std::min(timeline_.bytesAt(clock().now()), blockEndBytes());
}

void WaveOutEngine::onEvent() {
  const std::uint64_t now = positionBytes();
  feedTo(now);
  if (now < blockEndBytes()) {
    scheduleNext();
    return;
  }
  finishBlock();
}

// The sink hears the line's volume; at full volume the played bytes go to it as they are.
void WaveOutEngine::writeThroughLine(std::span<const std::uint8_t> piece) {
  // When the line leaves samples unchanged, the played bytes go out as they are; otherwise they
  // are copied into scratch_ and scaled there.
  if (audioMixer().leavesUnchanged(line_)) {
    sink_->write(piece);
    return;
  }
  scratch_.assign(piece.begin(), piece.end());
  audioMixer().scaleThroughLine(line_, format_, scratch_);
  sink_->write(scratch_);
}

void WaveOutEngine::feedTo(std::uint64_t bytes) {
  // Nothing happens with no active block or no new bytes. The slice starts at fedBytes_'s offset
  // within the current block.
  if (!blockActive_ || bytes <= fedBytes_) return;
  const auto from = static_cast<std::size_t>(fedBytes_ - blockStartBytes_);
  const auto count = static_cast<std::size_t>(bytes - fedBytes_);
  const auto piece = blocks_[cursor_].bytes.subspan(from, count);
  capture_.append(piece);
  if (sink_) writeThroughLine(piece);
  fedBytes_ = bytes;
}

void WaveOutEngine::finishBlock() {
  const std::uint64_t end = blockEndBytes();
  // The timeline is not re-anchored here, so the next block carries on from this block's
  // rounded-down end without a gap.
  const TimeMs end_ms = timeline_.startOf(end);
  feedTo(end);
  frozenBytes_ = end;
  blockActive_ = false;
  running_ = false;
  const OutputBlock& block = blocks_[cursor_];
  // While passes remain, the cursor returns to the loop's first block; the last pass leaves the
  // loop and moves on.
  if (inLoop_ && block.endsLoop && loopsLeft_ > 1) {
    --loopsLeft_;
    cursor_ = loopStart_;
  } else {
    if (inLoop_ && block.endsLoop) inLoop_ = false;
    ++cursor_;
  }
  auto finished = takeFinishedBlocks();
  // The next block is started and the dropped blocks' callbacks are run last, so a callback that
  // calls back into the engine finds it already advanced.
  if (!paused_ && cursor_ < blocks_.size()) startBlock(end_ms);
  for (auto& done : finished)
    if (done) done();
}

std::vector<std::function<void()>> WaveOutEngine::takeFinishedBlocks() {
  std::vector<std::function<void()>> finished;
  // Blocks before the cursor are finished, except that inside a loop those from loopStart_ on will
  // play again. With loopStart_ 2 and cursor_ 4, two blocks are dropped and both indexes fall by
  // 2.
  const std::size_t held = inLoop_ ? loopStart_ : cursor_;
  const std::size_t count = std::min(held, cursor_);
  for (std::size_t i = 0; i < count; ++i) {
    finished.push_back(std::move(blocks_.front().done));
    blocks_.pop_front();
  }
  cursor_ -= count;
  if (inLoop_) loopStart_ -= count;
  return finished;
}

void WaveOutEngine::pause() {
  if (paused_) return;
  paused_ = true;
  // Between blocks there is no position to freeze; the flag alone stops the next block from
  // starting.
  if (!running_) return;
  frozenBytes_ = positionBytes();
  feedTo(frozenBytes_);
  running_ = false;
  event_.cancel();
}

void WaveOutEngine::resume() {
  if (!paused_) return;
  paused_ = false;
  const TimeMs now = clock().now();
  // Anchoring at now with the frozen count leaves the paused time out of the timeline.
  timeline_.anchor(now, frozenBytes_);
  if (blockActive_) {
    running_ = true;
    scheduleNext();
  } else if (cursor_ < blocks_.size()) {
    startBlock(now);
  }
}

void WaveOutEngine::reset() {
  // What has already played reaches the sink before the blocks go. Every block's callback runs,
  // played or not, after the state has been zeroed.
  if (running_) feedTo(positionBytes());
  event_.cancel();
  std::vector<std::function<void()>> finished;
  for (auto& block : blocks_) finished.push_back(std::move(block.done));
  blocks_.clear();
  cursor_ = 0;
  blockActive_ = running_ = paused_ = inLoop_ = false;
  frozenBytes_ = blockStartBytes_ = fedBytes_ = 0;
  for (auto& done : finished)
    if (done) done();
}

void WaveOutEngine::breakLoop() {
  // With one pass left, the loop's end block leaves the loop at its next finish.
  if (inLoop_) loopsLeft_ = 1;
}

// ---- WaveInEngine

WaveInEngine::WaveInEngine(const AudioFormat& format, AudioSource& source)
    : format_(format), source_(source), timeline_(format.bytesPerSecond()) {
  capture_.keepBytes = machine().config().keepWaveCaptures;
  source_.begin(format_);
}

void WaveInEngine::queue(InputBlock block) {
  blocks_.push_back(std::move(block));
  // A queued block starts recording only after start().
  if (started_ && !blockActive_) {
    timeline_.anchor(clock().now(), frozenBytes_);
    beginBlock(clock().now());
  }
}

void WaveInEngine::start() {
  if (started_) return;
  started_ = true;
  timeline_.anchor(clock().now(), frozenBytes_);
  if (!blocks_.empty()) beginBlock(clock().now());
}

void WaveInEngine::beginBlock(TimeMs start_ms) {
  blockActive_ = true;
  blockStartBytes_ = filledBytes_ = frozenBytes_;
  capture_.blocks.push_back({start_ms, capture_.totalBytes});
  scheduleNext();
}

void WaveInEngine::scheduleNext() {
  const TimeMs end_ms = timeline_.timeOf(blockEndBytes());
  // Input is always filled in slices of at most kFeedSlice_ms.
  event_.schedule(std::min(end_ms, clock().now() + kFeedSlice_ms), [this] { onEvent(); });
}

std::uint64_t WaveInEngine::clockBytes() const {
  if (!blockActive_) return frozenBytes_;
  return std::min(timeline_.bytesAt(clock().now()), blockEndBytes());
}

// Not const: reading the position pulls the source's bytes up to now into the front block.
std::uint64_t WaveInEngine::positionBytes() {
  const std::uint64_t now = clockBytes();
  fillTo(now);
  return now;
}

void WaveInEngine::onEvent() {
  const std::uint64_t now = positionBytes();
  if (now < blockEndBytes()) {
    scheduleNext();
    return;
  }
  finishBlock();
}

void WaveInEngine::fillTo(std::uint64_t bytes) {
  if (!blockActive_ || bytes <= filledBytes_) return;
  const auto from = static_cast<std::size_t>(filledBytes_ - blockStartBytes_);
  // source_.read fills the front block's span directly, and the capture then records those same
  // bytes.
  const auto piece = blocks_.front().bytes.subspan(from, static_cast<std::size_t>(bytes - filledBytes_));
  source_.read(piece);
  capture_.append(piece);
  filledBytes_ = bytes;
}

void WaveInEngine::finishBlock() {
  const std::uint64_t end = blockEndBytes();
  const TimeMs end_ms = timeline_.startOf(end);
  fillTo(end);
  frozenBytes_ = end;
  blockActive_ = false;
  InputBlock block = std::move(blocks_.front());
  blocks_.pop_front();
  // The next block begins at the rounded-down end time before done reports the full block size.
  if (!blocks_.empty()) beginBlock(end_ms);
  if (block.done) block.done(block.bytes.size());
}

void WaveInEngine::halt() {
  if (blockActive_) {
    // positionBytes already fills up to the frozen count, so the fillTo after it adds nothing.
    frozenBytes_ = positionBytes();
    fillTo(frozenBytes_);
  }
  event_.cancel();
  started_ = false;
}

void WaveInEngine::stop() {
  if (!started_) return;
  halt();
  if (!blockActive_) return;
  blockActive_ = false;
  const auto recorded = static_cast<std::size_t>(filledBytes_ - blockStartBytes_);
  // A block that received nothing stays at the front, and a later start refills it from its
  // beginning; a partly filled block is returned with the count it got.
  if (recorded == 0) return;
  InputBlock block = std::move(blocks_.front());
  blocks_.pop_front();
  if (block.done) block.done(recorded);
}

void WaveInEngine::reset() {
  halt();
  std::vector<std::pair<InputBlock, std::size_t>> finished;
  for (auto& block : blocks_) finished.emplace_back(std::move(block), 0);
  // Only the front block can hold recorded bytes; every other block is returned with a count of 0.
  if (blockActive_ && !finished.empty()) finished.front().second = static_cast<std::size_t>(filledBytes_ - blockStartBytes_);
  blocks_.clear();
  blockActive_ = false;
  frozenBytes_ = blockStartBytes_ = filledBytes_ = 0;
  for (auto& [block, recorded] : finished)
    if (block.done) block.done(recorded);
}

}  // namespace px::hw
