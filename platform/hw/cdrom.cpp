#include "platform/hw/cdrom.h"

#include "platform/core/machine.h"
#include "platform/hw/audiomixer.h"

namespace px::hw {

CdromDrive::~CdromDrive() {
  event_.cancel();
  if (playing_ && sink_) sink_->end();
}

void CdromDrive::insert(CueDisc disc) {
  if (playing_) endPlay(CdPlayEnd::Ejected);
  disc_ = std::move(disc);
  doorOpen_ = false;
  position_frames_ = disc_->tracks().front().start_frames;
}

void CdromDrive::insert(const std::filesystem::path& cuePath) { insert(CueDisc::open(cuePath)); }

void CdromDrive::eject() {
  if (playing_) endPlay(CdPlayEnd::Ejected);
  disc_.reset();
  doorOpen_ = true;
  position_frames_ = kCdLeadInFrames;
}

void CdromDrive::openDoor() { eject(); }

void CdromDrive::closeDoor() { doorOpen_ = false; }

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
  const CdTrack& first = disc_->tracks().front();
  if (from_frames < first.start_frames || to_frames > disc_->end_frames() || from_frames >= to_frames)
    throw CdError("the range is not on the disc");
  const CdTrack* track = disc_->trackAt(from_frames);
  if (track && !track->audio) throw CdError("track " + std::to_string(track->number) + " is a data track");
  if (playing_) endPlay(CdPlayEnd::Stopped);
  from_frames_ = from_frames;
  to_frames_ = to_frames;
  done_ = std::move(done);
  playing_ = true;
  paused_ = false;
  frozenBytes_ = fedBytes_ = 0;
  timeline_.anchor(clock().now(), 0);
  capture_.keepBytes = machine().config().keepWaveCaptures;
  capture_.blocks.push_back({clock().now(), capture_.totalBytes});
  if (sink_) sink_->begin(kCdAudioFormat);
  scheduleNext();
}

// Whole stereo frames only: a cut at a time that is not a multiple of 10 ms must not hand the
// sink half a frame, which would shift the channels and samples of everything after it.
std::uint64_t CdromDrive::playedBytes() const {
  if (!playing_ || paused_) return frozenBytes_;
  const std::uint64_t frameBytes = kCdAudioFormat.bytesPerFrame();
  return std::min(timeline_.bytesAt(clock().now()) / frameBytes * frameBytes, playBytes());
}

std::uint32_t CdromDrive::position_frames() const {
  if (!playing_) return position_frames_;
  return from_frames_ + static_cast<std::uint32_t>(playedBytes() / kCdSectorBytes);
}

void CdromDrive::scheduleNext() {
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
  if (bytes <= fedBytes_) return;
  scratch_.resize(static_cast<std::size_t>(bytes - fedBytes_));
  disc_->readAudio(from_frames_, fedBytes_, scratch_);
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
  position_frames_ = how == CdPlayEnd::Completed ? to_frames_ : from_frames_ + static_cast<std::uint32_t>(played / kCdSectorBytes);
  playing_ = paused_ = false;
  if (sink_) sink_->end();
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
  timeline_.anchor(clock().now(), frozenBytes_);
  scheduleNext();
}

void CdromDrive::stop() {
  if (playing_) endPlay(CdPlayEnd::Stopped);
}

void CdromDrive::seek(std::uint32_t address_frames) {
  requireDisc();
  if (address_frames < kCdLeadInFrames || address_frames > disc_->end_frames())
    throw CdError("the address is not on the disc");
  stop();
  position_frames_ = address_frames;
}

CdromDrive& cdromDrive() { return machine().state<CdromDrive>(); }

}  // namespace px::hw
