/*
 * Models the CD-ROM drive's door, disc, position and audio play on the machine clock. A play
 * anchors a byte timeline at the current time. Each scheduled event counts the whole frames
 * elapsed since then, reads only the new bytes from the disc into the capture and the sink, and
 * reschedules until the range is done. Pause freezes the played count and resume re-anchors the
 * timeline at it, so the count carries on without gaps. endPlay ends every play that completes,
 * stops or is ejected: it flushes the last bytes, stores the stop byte and calls done once.
 */
#include "platform/hw/cdrom.h"

#include "platform/core/machine.h"
#include "platform/hw/audiomixer.h"

#include <algorithm>

namespace px::hw {

// The pending event is cancelled so it cannot fire into a destroyed drive; the sink's stream is
// closed without calling the done callback.
CdromDrive::~CdromDrive() {
  event_.cancel();
  if (playing_ && sink_) sink_->end();
}

void CdromDrive::insert(CueDisc disc) {
  if (playing_) endPlay(CdPlayEnd::Ejected);
  disc_ = std::move(disc);
  doorOpen_ = false;
  // A disc starts at its first track, not the lead-in; for example, frame 150 gives byte 150 ×
  // 2352 = 352800.
  position_byte_ = std::uint64_t{disc_->tracks().front().start_frames} * kCdSectorBytes;
}

void CdromDrive::insert(const std::filesystem::path& cuePath) { insert(CueDisc::open(cuePath)); }

void CdromDrive::eject() {
  if (playing_) endPlay(CdPlayEnd::Ejected);
  disc_.reset();
  doorOpen_ = true;
  position_byte_ = std::uint64_t{kCdLeadInFrames} * kCdSectorBytes;
}

void CdromDrive::openDoor() {
  if (playing_) endPlay(CdPlayEnd::Ejected);
  doorOpen_ = true;
}

void CdromDrive::closeDoor() {
  // Closing a door that is already closed keeps the position; only a real close moves it to the
  // first track, or to the lead-in when the tray is empty.
  if (!doorOpen_) return;
  doorOpen_ = false;
  const std::uint32_t at = disc_ ? disc_->tracks().front().start_frames : kCdLeadInFrames;
  position_byte_ = std::uint64_t{at} * kCdSectorBytes;
}

CdMode CdromDrive::mode() const {
  if (doorOpen_) return CdMode::Open;
  if (!disc_) return CdMode::NoDisc;
  if (playing_) return paused_ ? CdMode::Paused : CdMode::Playing;
  return CdMode::Stopped;
}

void CdromDrive::requireDisc() const {
  if (doorOpen_ || !disc_) throw CdError("no disc in the drive");
}

void CdromDrive::play(std::uint32_t from_frames, std::uint32_t to_frames, std::function<void(CdPlayEnd)> done) {
  requireDisc();
  startPlay(std::uint64_t{from_frames} * kCdSectorBytes, to_frames, std::move(done));
}

void CdromDrive::playFromPosition(std::uint32_t to_frames, std::function<void(CdPlayEnd)> done) {
  requireDisc();
  startPlay(position_byte(), to_frames, std::move(done));
}

std::uint32_t CdromDrive::audioEnd_frames(std::uint32_t from_frames) const {
  for (const CdTrack& track : disc_->tracks())
    if (!track.audio && track.pregap_frames > from_frames) return track.pregap_frames;
  return disc_->end_frames();
}

void CdromDrive::startPlay(std::uint64_t from_byte, std::uint32_t to_frames, std::function<void(CdPlayEnd)> done) {
  const CdTrack& first = disc_->tracks().front();
  // Rounded down, so a position inside a sector, left by a stop, is checked against the frame that
  // holds it.
  const auto from_frames = static_cast<std::uint32_t>(from_byte / kCdSectorBytes);
  // This rejects starts before the first track, ends past the disc, and empty or reversed ranges,
  // where the start byte is not below the end byte.
  if (from_frames < first.start_frames || to_frames > disc_->end_frames() ||
      from_byte >= std::uint64_t{to_frames} * kCdSectorBytes)
    throw CdError("the range is not on the disc");
  const CdTrack* track = disc_->dataTrackAt(from_frames);
  if (track) throw CdError("track " + std::to_string(track->number) + " is a data track");
  // A running play ends only after every check passes, so a rejected play leaves it running.
  if (playing_) endPlay(CdPlayEnd::Stopped);
  from_byte_ = from_byte;
  // The cap is applied before the timeline starts, so playBytes() already includes it; a play to
  // 20000 with a data pregap at 15000 completes at 15000.
  to_frames_ = std::min(to_frames, audioEnd_frames(from_frames));
  done_ = std::move(done);
  playing_ = true;
  paused_ = false;
  frozenBytes_ = fedBytes_ = 0;
  timeline_.anchor(clock().now(), 0);
  capture_.keepBytes = machine().config().keepWaveCaptures;
  // Each play adds a block recording the time and the capture offset where its bytes begin.
  capture_.blocks.push_back({clock().now(), capture_.totalBytes});
  if (sink_) sink_->begin(kCdAudioFormat);
  scheduleNext();
}

// Whole stereo frames only: a cut at a time that is not a multiple of 10 ms must not hand the
// sink half a frame, which would shift the channels and samples of everything after it.
std::uint64_t CdromDrive::playedBytes() const {
  if (!playing_ || paused_) return frozenBytes_;
  const std::uint64_t frameBytes = kCdAudioFormat.bytesPerFrame();
  // Rounded down to whole frames and capped at the play's length; with 4-byte frames, 10 elapsed
  // bytes give 8.
  return std::min(timeline_.bytesAt(clock().now()) / frameBytes * frameBytes, playBytes());
}

std::uint64_t CdromDrive::position_byte() const {
  return playing_ ? from_byte_ + playedBytes() : position_byte_;
}

std::uint32_t CdromDrive::position_frames() const { return static_cast<std::uint32_t>(position_byte() / kCdSectorBytes); }

void CdromDrive::scheduleNext() {
  // The event fires at the play's end or one feed slice from now, whichever comes first, so the
  // sink gets audio in slices.
  event_.schedule(std::min(timeline_.timeOf(playBytes()), clock().now() + kFeedSlice_ms), [this] { onEvent(); });
}

void CdromDrive::onEvent() {
  const std::uint64_t played = playedBytes();
  feedTo(played);
  if (played < playBytes()) {
    scheduleNext();
    return;
  }
  endPlay(CdPlayEnd::Completed);
}

void CdromDrive::feedTo(std::uint64_t bytes) {
  // Only bytes not yet fed are read, so repeated calls with the same count do nothing.
  if (bytes <= fedBytes_) return;
  scratch_.resize(static_cast<std::size_t>(bytes - fedBytes_));
  // The read starts from the play's first frame, at its in-sector offset plus the bytes already
  // fed, so each call continues where the last one stopped.
  disc_->readAudio(static_cast<std::uint32_t>(from_byte_ / kCdSectorBytes), from_byte_ % kCdSectorBytes + fedBytes_, scratch_);
  // The capture gets the bytes before mixer scaling; only the sink's copy is scaled.
  capture_.append(scratch_);
  if (sink_) {
    audioMixer().scaleThroughLine(MixerLine::Cd, kCdAudioFormat, scratch_);
    sink_->write(scratch_);
  }
  fedBytes_ = bytes;
}

void CdromDrive::endPlay(CdPlayEnd how) {
  const std::uint64_t played = playedBytes();
  feedTo(played);
  event_.cancel();
  // The exact byte where the play stopped, so that a play from here repeats nothing.
  position_byte_ = from_byte_ + played;
  playing_ = paused_ = false;
  if (sink_) sink_->end();
  // All state is reset and done_ emptied before the callback runs, so the callback may start a new
  // play.
  auto done = std::move(done_);
  done_ = {};
  if (done) done(how);
}

void CdromDrive::pause() {
  if (!playing_ || paused_) return;
  frozenBytes_ = playedBytes();
  feedTo(frozenBytes_);
  paused_ = true;
  event_.cancel();
}

void CdromDrive::resume() {
  if (!playing_ || !paused_) return;
  paused_ = false;
  // Re-anchoring at the frozen count means the time spent paused does not count as played.
  timeline_.anchor(clock().now(), frozenBytes_);
  scheduleNext();
}

void CdromDrive::stop() {
  if (playing_) endPlay(CdPlayEnd::Stopped);
}

void CdromDrive::seek(std::uint32_t address_frames) {
  requireDisc();
  // Seeking accepts anywhere from the lead-in to the disc end inclusive, which is wider than the
  // range play() allows.
  if (address_frames < kCdLeadInFrames || address_frames > disc_->end_frames())
    throw CdError("the address is not on the disc");
  // The stop comes first because endPlay writes position_byte_; the seek target then overwrites
  // it.
  stop();
  position_byte_ = std::uint64_t{address_frames} * kCdSectorBytes;
}

CdromDrive& cdromDrive() { return machine().state<CdromDrive>(); }

}  // namespace px::hw
