/*
 * Turns a CUE sheet into a CueDisc in two steps. CueReader::read splits each line into words and
 * passes FILE, TRACK, INDEX, PREGAP and POSTGAP to handlers that collect pending files and tracks,
 * checking each line as it arrives. layOut then walks them in sheet order and places them on disc
 * addresses after the lead-in, as segments that take frames from one file or stand for silence,
 * along with the track table. CueDisc answers lookups from that table and reads audio by walking
 * the segments; every sheet or file problem ends in a MediaError.
 */
#include "platform/hw/cuesheet.h"

#include "platform/core/textlines.h"
#include "platform/hw/wavfile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace px::hw {

// Splits an address at 75 frames a second: 150 gives 0 minutes, 2 seconds, 0 frames.
Msf toMsf(std::uint32_t address_frames) {
  return {address_frames / (60 * kCdFramesPerSecond), address_frames / kCdFramesPerSecond % 60,
          address_frames % kCdFramesPerSecond};
}

// Inverse of toMsf: 00:02:00 gives (0 * 60 + 2) * 75 + 0 = 150. No field is range-checked here;
// parseMsf checks them before calling.
std::uint32_t fromMsf(const Msf& msf) { return (msf.minutes * 60 + msf.seconds) * kCdFramesPerSecond + msf.frames; }

// A sheet is a few lines a track; anything larger is not one.
constexpr std::size_t kMaxSheetBytes = 1 << 20;

// Builds a disc from the sheet's lines, which end in CR, LF or CR LF.
class CueReader {
 public:
  explicit CueReader(std::filesystem::path cuePath) : cuePath_(std::move(cuePath)) {}
  CueDisc read();

 private:
  // A track as the sheet gives it, before it has a disc address; the saved line numbers let layOut
  // blame the PREGAP or POSTGAP line that makes the disc too long.
  struct PendingTrack {
    int number = 0;
    bool audio = true;
    std::uint32_t pregap_frames = 0;
    std::uint32_t postgap_frames = 0;  // silence after the track's data, counted to its length
    int pregapLine = 0;
    int postgapLine = 0;
    // -1 until the INDEX is seen; both are frame offsets within the track's file, not disc
    // addresses.
    std::int64_t index1_frames = -1;  // position in its file
    std::int64_t index0_frames = -1;
  };
  // One FILE line and the tracks that follow it up to the next FILE; frames is the file's audio
  // length in whole sectors.
  struct PendingFile {
    std::filesystem::path path;
    // Where the audio starts in the file: 0 for BINARY, the data chunk's offset for WAVE.
    std::uint64_t dataOffset_bytes = 0;
    std::uint64_t frames = 0;
    std::vector<PendingTrack> tracks;
    int line = 0;
  };

  // Uses line_, the line being parsed; layOut runs after the last line, so addSegment passes a
  // saved line to failAt instead.
  [[noreturn]] void fail(const std::string& why) const { failAt(line_, why); }
  [[noreturn]] void failAt(int line, const std::string& why) const {
    throw MediaError(cuePath_.filename().string() + " line " + std::to_string(line) + ": " + why);
  }
  static std::vector<std::string> tokens(const std::string& text);
  std::uint32_t parseMsf(const std::string& text) const;
  void onFile(const std::vector<std::string>& words);
  void onTrack(const std::vector<std::string>& words);
  void onIndex(const std::vector<std::string>& words);
  void onPregap(const std::vector<std::string>& words);
  void onPostgap(const std::vector<std::string>& words);
  PendingTrack& currentTrack();
  CueDisc layOut() const;

  std::filesystem::path cuePath_;
  int line_ = 0;
  std::vector<PendingFile> files_;
};

// Splits on whitespace, keeping a double-quoted run as one word without its quotes, so FILE "my
// disc.bin" BINARY gives three words. An unclosed quote takes the rest of the line, "" gives an
// empty word, and a quote inside a word starts no quoted run.
std::vector<std::string> CueReader::tokens(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      const std::size_t end = close == std::string::npos ? text.size() : close;
      out.push_back(text.substr(i + 1, end - i - 1));
      // Steps past the closing quote; with no closing quote, end + 1 passes size() and the loop
      // ends.
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
      out.push_back(text.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

std::uint32_t CueReader::parseMsf(const std::string& text) const {
  unsigned m = 0, s = 0, f = 0;
  char c1 = 0, c2 = 0;
  std::istringstream in(text);
  // The eof check refuses anything after the frames, so "01:02:03x" fails. 01:02:03 gives (1 * 60
  // + 2) * 75 + 3 = 4653.
  if (!(in >> m >> c1 >> s >> c2 >> f) || c1 != ':' || c2 != ':' || !in.eof() || m > 99)
    fail("\"" + text + "\" is not mm:ss:ff");
  if (s > 59 || f >= kCdFramesPerSecond) fail("\"" + text + "\" has seconds above 59 or frames above 74");
  return fromMsf({m, s, f});
}

// Resolves the name against the sheet's folder and checks the file at once, so a bad file is
// reported on its FILE line. Words after the type are ignored.
void CueReader::onFile(const std::vector<std::string>& words) {
  if (words.size() < 3) fail("FILE needs a name and a type");
  std::string type = words[2];
  // The type matches in any case; track modes in onTrack must be upper case.
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::toupper(c); });
  PendingFile file;
  file.line = line_;
  file.path = cuePath_.parent_path() / words[1];
  // A name the host cannot resolve (too long, a loop of links) is the sheet's fault too.
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(file.path, error);
  // Not-found and not-a-directory go on to the missing-file message; any other error fails as
  // unreachable.
  if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
    fail("the file " + words[1] + " cannot be reached: " + error.message());
  if (!regular) fail("the file " + words[1] + " is missing");
  std::uint64_t bytes = 0;
  if (type == "BINARY") {
    bytes = std::filesystem::file_size(file.path, error);
    if (error) fail("the file " + words[1] + " cannot be read: " + error.message());
  } else if (type == "WAVE") {
    WavInfo info;
    try {
      info = readWavInfo(file.path);
    } catch (const EndpointError& e) {
      fail(words[1] + ": " + e.what());
    }
    const WaveFormatBlock& f = info.format;
    if (f.formatTag != kWaveFormatPcm || f.channels != 2 || f.bitsPerSample != 16 || f.samplesPerSec != 44100)
      fail(words[1] + " is not PCM 44100 Hz 16-bit stereo");
    file.dataOffset_bytes = info.dataOffset;
    bytes = info.dataBytes;
  } else {
    fail("file type " + words[2] + " is not BINARY or WAVE");
  }
  // Whole sectors only: 23620 bytes are 10 sectors of 2352, and 100 bytes are dropped.
  file.frames = bytes / kCdSectorBytes;
  files_.push_back(std::move(file));
}

void CueReader::onTrack(const std::vector<std::string>& words) {
  if (files_.empty()) fail("TRACK before any FILE");
  if (words.size() < 3) fail("TRACK needs a number and a mode");
  int number = 0;
  try {
    // std::stoi reads "01" as 1 and stops at the first non-digit; it throws only if there is no
    // leading number or the number is too large.
    number = std::stoi(words[1]);
  } catch (const std::exception&) {
    fail("track number \"" + words[1] + "\" is not a number");
  }
  // The last number in any file; files without tracks are passed over. Numbers must rise across
  // the whole sheet and may skip (1, 2, 5 passes; 1, 3, 3 fails).
  int previous = 0;
  for (const auto& f : files_)
    if (!f.tracks.empty()) previous = f.tracks.back().number;
  if (number < 1 || number > 99 || number <= previous) fail("track numbers must rise from 1 to 99");
  const std::string& mode = words[2];
  PendingTrack track;
  track.number = number;
  if (mode == "AUDIO") {
    track.audio = true;
  } else if (mode == "MODE1/2352" || mode == "MODE2/2352") {
    track.audio = false;
  } else {
    fail("track mode " + mode + " is not AUDIO, MODE1/2352 or MODE2/2352");
  }
  files_.back().tracks.push_back(track);
}

// A FILE line opens a file with no tracks, so an INDEX, PREGAP or POSTGAP between a FILE and its
// first TRACK fails here and is not attached to the previous file's track.
CueReader::PendingTrack& CueReader::currentTrack() {
  if (files_.empty() || files_.back().tracks.empty()) fail("INDEX, PREGAP or POSTGAP outside a TRACK");
  return files_.back().tracks.back();
}

void CueReader::onIndex(const std::vector<std::string>& words) {
  PendingTrack& track = currentTrack();
  if (words.size() < 3) fail("INDEX needs a number and mm:ss:ff");
  const std::uint32_t at = parseMsf(words[2]);
  // Only INDEX 00 and 01 are kept; other index numbers have their time checked and are then
  // dropped. A repeated INDEX overwrites the earlier one.
  if (words[1] == "00" || words[1] == "0") {
    track.index0_frames = at;
  } else if (words[1] == "01" || words[1] == "1") {
    track.index1_frames = at;
  }
}

void CueReader::onPregap(const std::vector<std::string>& words) {
  PendingTrack& track = currentTrack();
  if (words.size() < 2) fail("PREGAP needs mm:ss:ff");
  // PREGAP silence goes before INDEX 01, so it must appear before that line; a second PREGAP
  // replaces the first.
  if (track.index1_frames >= 0) fail("PREGAP after INDEX 01");
  track.pregap_frames = parseMsf(words[1]);
  track.pregapLine = line_;
}

void CueReader::onPostgap(const std::vector<std::string>& words) {
  PendingTrack& track = currentTrack();
  if (words.size() < 2) fail("POSTGAP needs mm:ss:ff");
  track.postgap_frames = parseMsf(words[1]);
  track.postgapLine = line_;
}

CueDisc CueReader::read() {
  std::error_code error;
  if (std::filesystem::is_directory(cuePath_, error)) throw MediaError("cannot read " + cuePath_.string() + ": it is a folder");
  std::ifstream in(cuePath_, std::ios::binary);
  if (!in) throw MediaError("cannot open " + cuePath_.string());
  // Reading one byte past the cap tells an oversized sheet apart from one that is exactly at the
  // limit.
  std::string sheet(kMaxSheetBytes + 1, '\0');
  in.read(sheet.data(), static_cast<std::streamsize>(sheet.size()));
  // A short sheet reaches end-of-file, which sets failbit but not badbit, so only bad() counts as
  // a read error.
  if (in.bad()) throw MediaError("cannot read " + cuePath_.string());
  sheet.resize(static_cast<std::size_t>(in.gcount()));
  if (sheet.size() > kMaxSheetBytes) throw MediaError(cuePath_.filename().string() + ": too large for a CUE sheet");
  for (const std::string_view line : px::text::lineTexts(sheet)) {
    ++line_;
    // A cap separate from the byte limit: 10001 short lines fail even inside one megabyte.
    if (line_ > 10000) fail("too many lines for a CUE sheet");
    const auto words = tokens(std::string(line));
    if (words.empty()) continue;
    std::string command = words[0];
    std::transform(command.begin(), command.end(), command.begin(), [](unsigned char c) { return std::toupper(c); });
    if (command == "FILE") onFile(words);
    else if (command == "TRACK") onTrack(words);
    else if (command == "INDEX") onIndex(words);
    else if (command == "PREGAP") onPregap(words);
    else if (command == "POSTGAP") onPostgap(words);
    // REM, TITLE, PERFORMER, CATALOG, FLAGS, ISRC, SONGWRITER: nothing for the drive.
  }
  return layOut();
}

// Cuts each file at its tracks' boundaries and puts silence in the gaps, with base as the next
// disc address. Example: a 1000-frame file, track 1 INDEX 01 00:00:00, track 2 INDEX 00 at 750 and
// INDEX 01 at 900. File frames 0-749 go to 150-899, 750-899 go to 900-1049 as track 2's pregap,
// and 900-999 go to 1050-1149. Track 1 starts at 150, track 2 at 1050 with pregap 900, and the
// disc ends at 1150.
CueDisc CueReader::layOut() const {
  CueDisc disc;
  std::uint32_t base = kCdLeadInFrames;  // address of the next frame laid out
  // `line` is the sheet's line that brings these frames: the FILE, PREGAP or POSTGAP line.
  const auto addSegment = [&](std::uint64_t frames, int file, std::uint64_t fileFrame, int line) {
    if (frames == 0) return;
    // Written as a subtraction so it cannot wrap: each add is checked first, so base never passes
    // kCdDiscEndFrames (450000).
    if (frames > kCdDiscEndFrames - base) failAt(line, "the disc would pass 99:59:74, the longest a CD can be");
    disc.segments_.push_back({base, static_cast<std::uint32_t>(frames), file, fileFrame});
    base += static_cast<std::uint32_t>(frames);
  };
  for (std::size_t fi = 0; fi < files_.size(); ++fi) {
    const PendingFile& file = files_[fi];
    const int source = static_cast<int>(fi);
    disc.files_.push_back({file.path, file.dataOffset_bytes});
    std::uint64_t filePos = 0;
    std::uint32_t postgap = 0;  // the previous track's, due where its data ends
    int postgapLine = 0;
    for (const PendingTrack& track : file.tracks) {
      if (track.index1_frames < 0) fail("track " + std::to_string(track.number) + " has no INDEX 01");
      const auto index1 = static_cast<std::uint64_t>(track.index1_frames);
      if (index1 < filePos) fail("track " + std::to_string(track.number) + " starts before the track before it");
      if (index1 > file.frames) fail("track " + std::to_string(track.number) + " starts past the end of its file");
      // The previous track's data ends where this track's INDEX 00 (or else INDEX 01) lies.
      const bool index0Between = track.index0_frames >= static_cast<std::int64_t>(filePos) &&
                                 track.index0_frames <= track.index1_frames;
      const std::uint64_t dataEnd = index0Between ? static_cast<std::uint64_t>(track.index0_frames) : index1;
      // Order matters: the previous track's remaining data, then its POSTGAP silence, then this
      // track's pregap from the file, then its PREGAP silence. pregapStart is taken after the
      // postgap so the postgap is not counted in this track's pregap.
      addSegment(dataEnd - filePos, source, filePos, file.line);
      addSegment(postgap, -1, 0, postgapLine);
      const std::uint32_t pregapStart = base;
      addSegment(index1 - dataEnd, source, dataEnd, file.line);
      addSegment(track.pregap_frames, -1, 0, track.pregapLine);
      filePos = index1;
      postgap = track.postgap_frames;
      postgapLine = track.postgapLine;
      // base is now INDEX 01's disc address; the length stays 0 until every track is placed.
      disc.tracks_.push_back({track.number, track.audio, base, 0, pregapStart});
    }
    // Frames from the last INDEX 01 to the file's end belong to that track; its postgap comes
    // after them.
    if (file.frames > filePos) addSegment(file.frames - filePos, source, filePos, file.line);
    addSegment(postgap, -1, 0, postgapLine);
  }
  if (disc.tracks_.empty()) throw MediaError(cuePath_.filename().string() + ": no TRACK");
  disc.end_frames_ = base;
  // A length runs to the next track's start, or to the next track's pregap if that track is data.
  // In the example, track 1 is 1050 - 150 = 900 frames, or 900 - 150 = 750 if track 2 were data.
  for (std::size_t i = 0; i < disc.tracks_.size(); ++i) {
    std::uint32_t next = base;
    if (i + 1 < disc.tracks_.size()) {
      const CdTrack& following = disc.tracks_[i + 1];
      next = following.audio ? following.start_frames : following.pregap_frames;
    }
    disc.tracks_[i].length_frames = next - disc.tracks_[i].start_frames;
  }
  return disc;
}

CueDisc CueDisc::open(const std::filesystem::path& cuePath) { return CueReader(cuePath).read(); }

std::vector<std::filesystem::path> CueDisc::files() const {
  std::vector<std::filesystem::path> paths;
  for (const Source& source : files_) paths.push_back(source.path);
  return paths;
}

// An address below the first start, at or past the end, or in a data track's pregap gives nullptr;
// an audio track's pregap counts toward the track before it.
const CdTrack* CueDisc::trackAt(std::uint32_t address_frames) const {
  for (const auto& track : tracks_)
    if (address_frames >= track.start_frames && address_frames < track.start_frames + track.length_frames) return &track;
  return nullptr;
}

const CdTrack* CueDisc::dataTrackAt(std::uint32_t address_frames) const {
  for (const auto& track : tracks_)
    if (!track.audio && address_frames >= track.pregap_frames &&
        address_frames < track.start_frames + track.length_frames)
      return &track;
  return nullptr;
}

void CueDisc::readAudio(std::uint32_t address_frames, std::uint64_t offset_bytes, std::span<std::uint8_t> out) const {
  // The zero fill keeps gaps, failed opens, short reads and bytes past the disc's end silent.
  // Address 150 with offset 100 is disc byte 150 * 2352 + 100 = 352900.
  std::fill(out.begin(), out.end(), 0);
  std::uint64_t discByte = (std::uint64_t{address_frames} * kCdSectorBytes) + offset_bytes;
  std::size_t done = 0;
  // Segments are ascending and contiguous, so after the first one that holds discByte, each later
  // one begins where the previous one ended.
  for (const Segment& seg : segments_) {
    if (done == out.size()) break;
    const std::uint64_t segStart = std::uint64_t{seg.start_frames} * kCdSectorBytes;
    const std::uint64_t segEnd = segStart + std::uint64_t{seg.frames} * kCdSectorBytes;
    if (discByte >= segEnd || discByte < segStart) continue;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(segEnd - discByte, out.size() - done));
    if (seg.file >= 0) {
      const Source& src = files_[static_cast<std::size_t>(seg.file)];
      std::ifstream in(src.path, std::ios::binary);
      // File offset: the data offset, plus the segment's first file frame in bytes, plus how far
      // discByte lies into the segment.
      in.seekg(static_cast<std::streamoff>(src.dataOffset_bytes + seg.fileFrame * kCdSectorBytes + (discByte - segStart)));
      in.read(reinterpret_cast<char*>(out.data() + done), static_cast<std::streamsize>(n));
    }
    done += n;
    discByte += n;
  }
  silenceDataSectors(address_frames, offset_bytes, out);
}

// Zeros the overlap of out with each data track's bytes, from its pregap to its end. A data track
// spanning 900-1049 read from address 1000 for 100 sectors zeros the first 50 sectors.
void CueDisc::silenceDataSectors(std::uint32_t address_frames, std::uint64_t offset_bytes, std::span<std::uint8_t> out) const {
  const std::uint64_t first = std::uint64_t{address_frames} * kCdSectorBytes + offset_bytes;
  const std::uint64_t last = first + out.size();
  for (const CdTrack& track : tracks_) {
    if (track.audio) continue;
    const std::uint64_t start = std::max<std::uint64_t>(std::uint64_t{track.pregap_frames} * kCdSectorBytes, first);
    const std::uint64_t end =
        std::min<std::uint64_t>(std::uint64_t{track.start_frames + track.length_frames} * kCdSectorBytes, last);
    if (start < end) std::fill(out.begin() + static_cast<std::ptrdiff_t>(start - first), out.begin() + static_cast<std::ptrdiff_t>(end - first), 0);
  }
}

}  // namespace px::hw
