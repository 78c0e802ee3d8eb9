// CUE sheets as CD images: FILE "x.bin" BINARY (raw 2352-byte sectors, 16-bit stereo 44.1 kHz
// little-endian) or FILE "x.wav" WAVE (the same audio in a RIFF WAVE file), TRACK nn AUDIO or
// MODE1/2352 / MODE2/2352, INDEX 00 and 01 mm:ss:ff, PREGAP mm:ss:ff, POSTGAP mm:ss:ff. Gives the
// disc's table of contents at 75 frames a second and its audio by address. A disc ends at
// 99:59:74 at the latest.
//
// Addresses are CD frames counted from 00:00:00, so the first track starts at 00:02:00 (150)
// after the lead-in, the way drives report them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace px::hw {

inline constexpr std::uint32_t kCdFramesPerSecond = 75;
inline constexpr std::uint32_t kCdSectorBytes = 2352;
inline constexpr std::uint32_t kCdLeadInFrames = 150;
// The address just past 99:59:74, the last frame a disc can have: a sheet laid out past it is
// refused.
inline constexpr std::uint32_t kCdDiscEndFrames = (99 * 60 + 59) * kCdFramesPerSecond + 74 + 1;

// A CUE sheet or its files that cannot make a disc.
class MediaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Msf {
  std::uint32_t minutes = 0;
  std::uint32_t seconds = 0;
  std::uint32_t frames = 0;
  bool operator==(const Msf&) const = default;
};

Msf toMsf(std::uint32_t address_frames);
std::uint32_t fromMsf(const Msf& msf);

struct CdTrack {
  int number = 0;
  bool audio = true;
  std::uint32_t start_frames = 0;   // address of INDEX 01
  // Up to the next track's start (or the disc's end); before a data track, up to where that
  // track's pregap begins, since a data track's pregap is data too.
  std::uint32_t length_frames = 0;
  // Where the track's pregap begins: its INDEX 00 in its file (or its PREGAP), else its start.
  std::uint32_t pregap_frames = 0;
  Msf start() const { return toMsf(start_frames); }
  Msf length() const { return toMsf(length_frames); }
};

class CueDisc {
 public:
  // Reads the sheet and checks its files (they must exist; WAVE files must be PCM 44.1 kHz
  // 16-bit stereo). Throws MediaError naming the line or the file at fault.
  static CueDisc open(const std::filesystem::path& cuePath);

  const std::vector<CdTrack>& tracks() const { return tracks_; }
  // The files the sheet names (BIN or WAVE), in the sheet's order, as found beside it.
  std::vector<std::filesystem::path> files() const;
  // Address just past the last frame of the disc (the lead-out).
  std::uint32_t end_frames() const { return end_frames_; }
  // The track holding `address`, or nullptr outside every track.
  const CdTrack* trackAt(std::uint32_t address_frames) const;
  // The data track whose frames, pregap included, hold `address`; nullptr for audio.
  const CdTrack* dataTrackAt(std::uint32_t address_frames) const;

  // Audio bytes starting at byte `offset` from the start of frame `address`; silence where
  // the disc has a gap or a data track, or a file came up short.
  void readAudio(std::uint32_t address_frames, std::uint64_t offset_bytes, std::span<std::uint8_t> out) const;

 private:
  struct Source {
    std::filesystem::path path;
    std::uint64_t dataOffset_bytes = 0;
  };
  // A run of disc frames taken from one file, or silence (file < 0).
  struct Segment {
    std::uint32_t start_frames = 0;
    std::uint32_t frames = 0;
    int file = -1;
    std::uint64_t fileFrame = 0;
  };
  friend class CueReader;
  void silenceDataSectors(std::uint32_t address_frames, std::uint64_t offset_bytes, std::span<std::uint8_t> out) const;

  std::vector<Source> files_;
  std::vector<Segment> segments_;
  std::vector<CdTrack> tracks_;
  std::uint32_t end_frames_ = kCdLeadInFrames;
};

}  // namespace px::hw
