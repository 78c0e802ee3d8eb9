#include "platform/hw/smf.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace px::hw {
namespace {

std::uint32_t u32be(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint16_t u16be(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Song times of absurd files stop at the largest number instead of wrapping round to a short one.
constexpr std::uint64_t kLongest = std::numeric_limits<std::uint64_t>::max();
std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) { return b != 0 && a > kLongest / b ? kLongest : a * b; }
std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b) { return a > kLongest - b ? kLongest : a + b; }
std::uint32_t u32le(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// The SMF inside an RMI file, or the bytes themselves.
std::span<const std::uint8_t> unwrapRmi(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return bytes;
  if (std::memcmp(bytes.data() + 8, "RMID", 4) != 0) throw MidiFileError("a RIFF file that is not RMID");
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::uint64_t size = u32le(bytes.data() + pos + 4);
    const std::size_t body = pos + 8;
    if (std::memcmp(bytes.data() + pos, "data", 4) == 0)
      return bytes.subspan(body, static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - body)));
    if (size > bytes.size() - body) break;
    pos = body + static_cast<std::size_t>(size + (size & 1));
  }
  throw MidiFileError("RMID file without a \"data\" chunk");
}

// Reads one track's events, stopping at its end-of-track event or its last byte.
class TrackReader {
 public:
  // `fileLeft`: the bytes of the file from this track's first byte on.
  TrackReader(std::span<const std::uint8_t> data, std::size_t fileLeft, std::uint16_t track, MidiSong& song)
      : data_(data), fileLeft_(fileLeft), track_(track), song_(song) {}
  // Appends the track's events and tempo changes; returns the tick of its end.
  std::uint64_t read(std::vector<TempoChange>& tempos);

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw MidiFileError("track " + std::to_string(track_) + " at byte " + std::to_string(pos_) + ": " + why);
  }
  std::uint8_t byte() {
    if (pos_ >= data_.size()) fail("the track ends inside an event");
    return data_[pos_++];
  }
  std::uint32_t number();
  std::span<const std::uint8_t> take(std::uint32_t bytes) {
    if (bytes > data_.size() - pos_) fail("a length runs past the end of the track");
    const auto out = data_.subspan(pos_, bytes);
    pos_ += bytes;
    return out;
  }
  static std::size_t dataBytes(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
  }
  // Room in the pool for this track's bytes (an event never takes more there than in the track).
  void makeRoomForTrack();
  // Starts an event at `tick` whose bytes follow in the song's pool.
  void beginEvent(std::uint64_t tick);
  void endEvent();

  std::span<const std::uint8_t> data_;
  std::size_t fileLeft_;
  std::uint16_t track_;
  MidiSong& song_;
  std::size_t pos_ = 0;
};

std::uint32_t TrackReader::number() {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t b = byte();
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) return value;
  }
  fail("a variable-length number longer than four bytes");
}

// The pool grows by doubling when it must move, so a file of many small tracks is not copied
// once a track; it never takes more than the rest of the file could still give it.
void TrackReader::makeRoomForTrack() {
  auto& pool = song_.eventBytes;
  if (pool.size() > std::numeric_limits<std::uint32_t>::max() - data_.size())
    throw MidiFileTooLarge("more than 4 GB of events");
  const std::size_t needed = pool.size() + data_.size();
  if (needed <= pool.capacity()) return;
  pool.reserve(std::max(needed, std::min(2 * pool.capacity(), pool.size() + fileLeft_)));
}

void TrackReader::beginEvent(std::uint64_t tick) {
  auto& events = song_.events;
  // The limit is checked before the list takes the memory for one more event.
  if (events.size() >= kMaxSongEvents)
    throw MidiFileTooLarge("more than " + std::to_string(kMaxSongEvents) + " events");
  if (events.size() == events.capacity())
    events.reserve(std::min(kMaxSongEvents, std::max<std::size_t>(64, 2 * events.capacity())));
  events.push_back({tick, static_cast<std::uint32_t>(song_.eventBytes.size()), 0, track_});
}

void TrackReader::endEvent() {
  MidiEvent& event = song_.events.back();
  event.size = static_cast<std::uint32_t>(song_.eventBytes.size() - event.offset);
}

std::uint64_t TrackReader::read(std::vector<TempoChange>& tempos) {
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  auto& pool = song_.eventBytes;
  makeRoomForTrack();
  while (pos_ < data_.size()) {
    tick += number();
    std::uint8_t status = byte();
    if (status == 0xFF) {
      running = 0;
      const std::uint8_t type = byte();
      const auto body = take(number());
      if (type == 0x2F) return tick;
      if (type == 0x51) {
        if (body.size() != 3) fail("a tempo event that is not three bytes");
        const std::uint32_t us = static_cast<std::uint32_t>(body[0]) << 16 | body[1] << 8 | body[2];
        if (us == 0) fail("a tempo of 0 microseconds a quarter");
        tempos.push_back({tick, us});
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      running = 0;
      const auto body = take(number());
      beginEvent(tick);
      pool.push_back(status);
      pool.insert(pool.end(), body.begin(), body.end());
      endEvent();
      continue;
    }
    if (status < 0x80) {
      if (running == 0) fail("running status without a previous status byte");
      --pos_;
      status = running;
    } else if (status >= 0xF0) {
      fail("system message " + std::to_string(status) + " in a file");
    }
    running = status;
    beginEvent(tick);
    pool.push_back(status);
    for (std::size_t i = 0; i < dataBytes(status); ++i) {
      const std::uint8_t value = byte();
      if (value & 0x80) fail("a status byte where a data byte belongs");
      pool.push_back(value);
    }
    endEvent();
  }
  return tick;
}

// Counts the tracks after which either of the song's pools had moved to a larger block.
class PoolWatch {
 public:
  explicit PoolWatch(MidiSong& song) : song_(song) {}
  void afterTrack() {
    const auto now = std::pair(song_.events.capacity(), song_.eventBytes.capacity());
    if (now != seen_) ++song_.poolMoves;
    seen_ = now;
  }

 private:
  MidiSong& song_;
  std::pair<std::size_t, std::size_t> seen_{0, 0};
};

MidiSong parseSong(std::span<const std::uint8_t> file) {
  const auto bytes = unwrapRmi(file);
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) throw MidiFileError("no \"MThd\" header");
  const std::uint32_t headerBytes = u32be(bytes.data() + 4);
  if (headerBytes < 6) throw MidiFileError("the \"MThd\" header is shorter than 6 bytes");
  MidiSong song;
  song.format = u16be(bytes.data() + 8);
  song.tracks = u16be(bytes.data() + 10);
  song.division = u16be(bytes.data() + 12);
  if (song.format > 1) throw MidiFileError("format " + std::to_string(song.format) + " is not 0 or 1");
  if (song.tracks == 0) throw MidiFileError("no tracks");
  if (song.format == 0 && song.tracks != 1) throw MidiFileError("format 0 with more than one track");
  if (song.division == 0 || (song.smpte() && (song.division & 0xFF) == 0)) throw MidiFileError("a division of 0");
  if (song.smpte()) {
    const int fps = -static_cast<std::int8_t>(song.division >> 8);
    if (fps != 24 && fps != 25 && fps != 29 && fps != 30) throw MidiFileError("SMPTE rate " + std::to_string(fps));
  }

  std::vector<TempoChange> tempos;
  std::uint64_t pos = 8ull + headerBytes;
  std::uint16_t found = 0;
  PoolWatch watch(song);
  while (found < song.tracks) {
    if (pos + 8 > bytes.size()) throw MidiFileError("the file ends before track " + std::to_string(found));
    const std::uint64_t length = u32be(bytes.data() + pos + 4);
    const std::uint64_t body = pos + 8;
    if (length > bytes.size() - body)
      throw MidiFileError("track " + std::to_string(found) + " runs past the end of the file");
    if (std::memcmp(bytes.data() + pos, "MTrk", 4) == 0) {
      TrackReader reader(bytes.subspan(static_cast<std::size_t>(body), static_cast<std::size_t>(length)),
                         bytes.size() - static_cast<std::size_t>(body), found, song);
      song.length_ticks = std::max(song.length_ticks, reader.read(tempos));
      watch.afterTrack();
      ++found;
    }
    pos = body + length;
  }
  const auto byTime = [](const MidiEvent& a, const MidiEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
  };
  if (!std::is_sorted(song.events.begin(), song.events.end(), byTime))  // one track is in order already
    std::stable_sort(song.events.begin(), song.events.end(), byTime);
  song.setTempoChanges(std::move(tempos));
  return song;
}

}  // namespace

MidiSong parseMidiFile(std::span<const std::uint8_t> file) {
  // Only the reader's own error leaves it: a file whose events do not fit in memory is one
  // too large to play, not the end of the program.
  try {
    return parseSong(file);
  } catch (const std::bad_alloc&) {
    throw MidiFileTooLarge("not enough memory for the file's events");
  } catch (const std::length_error&) {
    throw MidiFileTooLarge("not enough memory for the file's events");
  }
}

MidiSong readMidiFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MidiFileError("cannot open " + path.string());
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parseMidiFile(bytes);
}

void MidiSong::setTempoChanges(std::vector<TempoChange> changes) {
  std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
  tempoMap_.assign(1, TempoChange{0, kDefaultTempo_usPerQuarter});
  for (const auto& t : changes) {
    if (t.tick == tempoMap_.back().tick) tempoMap_.back() = t;
    else tempoMap_.push_back(t);
  }
  // Each entry's start, summed once so that any time is one entry's sum plus its own part.
  scaledStart_.assign(1, 0);
  for (std::size_t i = 1; i < tempoMap_.size(); ++i) scaledStart_.push_back(scaledUsAt(i - 1, tempoMap_[i].tick));
}

std::uint64_t MidiSong::scaledUsAt(std::size_t entry, std::uint64_t ticks) const {
  const TempoChange& t = tempoMap_[entry];
  return saturatingSum(scaledStart_[entry], saturatingProduct(ticks - t.tick, t.usPerQuarter));
}

std::size_t MidiSong::entryBefore(std::uint64_t ticks) const {
  const auto after = std::lower_bound(tempoMap_.begin() + 1, tempoMap_.end(), ticks,
                                      [this](const TempoChange& t, std::uint64_t at) {
                                        ++tempoSteps_;
                                        return t.tick < at;
                                      });
  return static_cast<std::size_t>(after - tempoMap_.begin()) - 1;
}

std::uint64_t MidiSong::ticksToUs(std::uint64_t ticks) const {
  if (smpte()) {
    const std::uint64_t fps = static_cast<std::uint64_t>(-static_cast<std::int8_t>(division >> 8));
    const std::uint64_t perFrame = division & 0xFF;
    // 29 means 30 drop-frame: 29.97 frames a second.
    if (fps == 29) return saturatingProduct(saturatingProduct(ticks, 1'000'000), 1001) / (30'000 * perFrame);
    return saturatingProduct(ticks, 1'000'000) / (fps * perFrame);
  }
  // Sum of ticks x tempo over the map, divided once so rounding never accumulates.
  return scaledUsAt(entryBefore(ticks), ticks) / division;
}

std::uint64_t TempoCursor::ticksToUs(std::uint64_t ticks) {
  if (song_.smpte()) return song_.ticksToUs(ticks);
  const auto& map = song_.tempoMap_;
  while (entry_ + 1 < map.size() && map[entry_ + 1].tick < ticks) {
    ++entry_;
    ++steps_;
    ++song_.tempoSteps_;
  }
  return song_.scaledUsAt(entry_, ticks) / song_.division;
}

std::uint64_t MidiSong::msToTicks(std::uint64_t ms) const {
  // ticksToUs is monotonic: search for the first tick that reaches the time.
  constexpr std::uint64_t kMaxTicks = 1ull << 32;  // far past any song; keeps the sums in 64 bits
  std::uint64_t low = 0, high = 1;
  while (ticksToMs(high) < ms && high < kMaxTicks) {
    low = high;
    high *= 2;
  }
  while (low < high) {
    const std::uint64_t mid = low + (high - low) / 2;
    if (ticksToMs(mid) < ms) low = mid + 1;
    else high = mid;
  }
  return low;
}

std::uint32_t MidiSong::tempoBpmAt(std::uint64_t tick) const {
  const auto after = std::upper_bound(tempoMap_.begin(), tempoMap_.end(), tick,
                                      [](std::uint64_t at, const TempoChange& t) { return at < t.tick; });
  const std::uint32_t us = after == tempoMap_.begin() ? kDefaultTempo_usPerQuarter : std::prev(after)->usPerQuarter;
  return (60'000'000 + us / 2) / us;
}

// ---- SmfPlayer

void SmfPlayer::play(std::uint64_t from_ms, std::uint64_t to_ms, std::function<void()> done) {
  stop();
  to_ms_ = std::min(to_ms, song_.length_ms());
  startSong_ms_ = frozen_ms_ = std::min(from_ms, to_ms_);
  start_ms_ = clock().now();
  done_ = std::move(done);
  playing_ = true;
  paused_ = false;
  next_ = 0;
  TempoCursor times(song_);
  while (next_ < song_.events.size() && times.ticksToUs(song_.events[next_].tick) / 1000 < startSong_ms_) ++next_;
  scheduleNext();
}

std::uint64_t SmfPlayer::position_ms() const {
  if (!playing_ || paused_) return frozen_ms_;
  return std::min(startSong_ms_ + (clock().now() - start_ms_), to_ms_);
}

void SmfPlayer::scheduleNext() {
  std::uint64_t due_song_ms = to_ms_;
  if (next_ < song_.events.size()) due_song_ms = std::min(due_song_ms, song_.ticksToMs(song_.events[next_].tick));
  event_.schedule(clockTimeOf(due_song_ms), [this] { onEvent(); });
}

void SmfPlayer::onEvent() {
  const std::uint64_t now_ms = position_ms();
  while (next_ < song_.events.size()) {
    const std::uint64_t at = song_.ticksToMs(song_.events[next_].tick);
    // A play that reaches the song's end also sends the events at the end (the last note-offs).
    const bool pastRange = to_ms_ < song_.length_ms() ? at >= to_ms_ : at > to_ms_;
    if (at > now_ms || pastRange) break;
    sink_.send(song_.message(next_));
    ++next_;
  }
  if (now_ms >= to_ms_) {
    frozen_ms_ = to_ms_;
    playing_ = false;
    auto done = std::move(done_);
    done_ = {};
    if (done) done();
    return;
  }
  scheduleNext();
}

void SmfPlayer::pause() {
  if (!playing_ || paused_) return;
  frozen_ms_ = position_ms();
  paused_ = true;
  event_.cancel();
}

void SmfPlayer::resume() {
  if (!playing_ || !paused_) return;
  paused_ = false;
  startSong_ms_ = frozen_ms_;
  start_ms_ = clock().now();
  scheduleNext();
}

void SmfPlayer::stop() {
  if (playing_) frozen_ms_ = position_ms();
  event_.cancel();
  playing_ = paused_ = false;
  done_ = {};
}

}  // namespace px::hw
