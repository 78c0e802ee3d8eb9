/*
 * Turns one fuzz input into a CUE sheet and checks what the disc reader makes of it. writeFiles
 * puts a raw BIN file and a PCM WAVE file in `dir`. exerciseCueSheet then overwrites FUZZ.CUE
 * there with the input bytes, opens it, and walks the tracks, checking their order and bounds and
 * reading audio from each.
 */
#include "platform/hw/fuzz/cuesheet_exercise.h"

#include "platform/hw/cuesheet.h"

#include <array>
#include <fstream>

namespace px::hw::fuzzing {

namespace {

// The files a sheet may name: a raw BIN of two seconds and a short WAVE file.
void writeFiles(const std::filesystem::path& dir) {
  // The files are written only when A.BIN is absent, so later inputs in the same directory reuse
  // them.
  if (std::filesystem::exists(dir / "A.BIN")) return;
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "A.BIN", std::ios::binary) << std::string(2352 * 150, '\x11');
  std::ofstream wav(dir / "B.WAV", std::ios::binary);
  const std::uint32_t data = 2352 * 20;
  const auto le32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav.put(static_cast<char>(v >> (8 * i))); };
  const auto le16 = [&](std::uint16_t v) { wav.put(static_cast<char>(v)); wav.put(static_cast<char>(v >> 8)); };
  wav << "RIFF";
  // The RIFF size counts everything after this field: 4 bytes for WAVE, 24 for the fmt chunk and 8
  // for the data header, plus the data.
  le32(36 + data);
  wav << "WAVEfmt ";
  le32(16);
  le16(1);
  le16(2);
  le32(44100);
  le32(44100 * 4);
  le16(4);
  le16(16);
  wav << "data";
  le32(data);
  wav << std::string(data, '\x22');
}

}  // namespace

bool exerciseCueSheet(const std::filesystem::path& dir, const std::uint8_t* data, std::size_t size) {
  writeFiles(dir);
  const auto sheet = dir / "FUZZ.CUE";
  std::ofstream(sheet, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  try {
    const CueDisc disc = CueDisc::open(sheet);
    // A disc that reads must not end past kCdDiscEndFrames, and then each track is checked in
    // turn.
    if (disc.end_frames() > kCdDiscEndFrames) return false;
    std::uint32_t previous = 0;
    for (const CdTrack& track : disc.tracks()) {
      // Track starts must not go backwards, and each track must end within the disc.
      if (track.start_frames < previous || track.start_frames + track.length_frames > disc.end_frames()) return false;
      // A track with frames must be found again by looking up its own start frame.
      if (disc.trackAt(track.start_frames) == nullptr && track.length_frames > 0) return false;
      previous = track.start_frames;
      std::array<std::uint8_t, 4096> audio{};
      disc.readAudio(track.start_frames, 0, audio);
      disc.readAudio(track.start_frames + track.length_frames / 2, 1000, audio);
    }
  } catch (const MediaError&) {
    // A sheet that makes no disc is refused with a message; that is the expected path.
  }
  // True is returned both for a disc that passed every check and for a sheet refused with
  // MediaError; any other exception propagates.
  return true;
}

}  // namespace px::hw::fuzzing
