// The CD-ROM drive: a door, a disc or none, and audio play on the machine clock at 75 frames
// a second into a sink through the mixer's CD line. Positions are CD addresses (frames from
// 00:00:00, see cuesheet.h). The front end and tests insert and eject discs.
#pragma once

#include "platform/hw/cuesheet.h"
#include "platform/hw/endpoint.h"
#include "platform/hw/wavengine.h"

#include <functional>
#include <memory>
#include <optional>

namespace px::hw {

inline const AudioFormat kCdAudioFormat{44100, 2, 16};

enum class CdMode { Open, NoDisc, Stopped, Playing, Paused };
enum class CdPlayEnd { Completed, Stopped, Ejected };

// A play the drive cannot do: no disc, a data track, an address outside the disc.
class CdError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CdromDrive {
 public:
  CdromDrive() = default;
  ~CdromDrive();
  CdromDrive(const CdromDrive&) = delete;
  CdromDrive& operator=(const CdromDrive&) = delete;

  // Puts a disc in and closes the door; the position goes to the first track.
  void insert(CueDisc disc);
  // Reads the sheet (MediaError when it is no disc) and inserts it.
  void insert(const std::filesystem::path& cuePath);
  // Stops any play, opens the door and takes the disc out.
  void eject();
  // Stops any play and opens the door; the disc stays on the tray, out of reach.
  void openDoor();
  // Closes the door; a disc on the tray is in the drive again, at its first track.
  void closeDoor();

  bool doorOpen() const { return doorOpen_; }
  const CueDisc* disc() const { return disc_ ? &*disc_ : nullptr; }
  CdMode mode() const;

  // Where the drive's audio goes (null: nowhere; the capture still records).
  void setSink(AudioSink* sink) { sink_ = sink; }

  // Plays [from, to) and then calls `done` with Completed; a stop, a new play or an eject
  // before that calls it with Stopped or Ejected. Throws CdError when there is no disc, the
  // range is empty or leaves the disc, or it starts in a data track. The drive never outputs
  // data sectors: a range that reaches a data track ends (Completed) where that track begins.
  void play(std::uint32_t from_frames, std::uint32_t to_frames, std::function<void(CdPlayEnd)> done = {});
  // The same from the current position: the byte where the last play stopped or paused, or
  // the frame of the last seek or insert.
  void playFromPosition(std::uint32_t to_frames, std::function<void(CdPlayEnd)> done = {});
  void pause();
  void resume();
  void stop();
  // Moves the position (stopping any play); CdError outside the disc.
  void seek(std::uint32_t address_frames);
  std::uint32_t position_frames() const;

  // Every byte the drive has played, as read from the disc (before the mixer).
  const WaveCapture& capture() const { return capture_; }

 private:
  void requireDisc() const;
  void startPlay(std::uint64_t from_byte, std::uint32_t to_frames, std::function<void(CdPlayEnd)> done);
  // Where audio play from `from` must end at the latest: the start of the first data track
  // after it, or the disc's end.
  std::uint32_t audioEnd_frames(std::uint32_t from_frames) const;
  void scheduleNext();
  void onEvent();
  void feedTo(std::uint64_t bytes);
  void endPlay(CdPlayEnd how);
  std::uint64_t playedBytes() const;
  std::uint64_t playBytes() const { return std::uint64_t{to_frames_} * kCdSectorBytes - from_byte_; }
  std::uint64_t position_byte() const;

  std::optional<CueDisc> disc_;
  bool doorOpen_ = false;
  AudioSink* sink_ = nullptr;
  ByteTimeline timeline_{kCdAudioFormat.bytesPerSecond()};
  EngineEvent event_;
  bool playing_ = false;
  bool paused_ = false;
  std::uint64_t from_byte_ = 0;  // disc byte address (frames x 2352 + offset) where the play began
  std::uint32_t to_frames_ = 0;
  std::uint64_t position_byte_ = std::uint64_t{kCdLeadInFrames} * kCdSectorBytes;  // when not playing
  std::uint64_t frozenBytes_ = 0;
  std::uint64_t fedBytes_ = 0;
  std::function<void(CdPlayEnd)> done_;
  WaveCapture capture_;
  std::vector<std::uint8_t> scratch_;
};

// The machine's drive.
CdromDrive& cdromDrive();

}  // namespace px::hw
