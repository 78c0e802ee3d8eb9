/*
 * Checks the WAV file side of the audio code: WavFileSink writing what an engine plays,
 * WavFileSource reading files into streams of another format, FrameConverter, and readWavInfo's
 * handling of malformed headers. Tests that call requireTool("sox") compare against files and raw
 * bytes made by the sox and soxi command-line tools through the shell helpers, and return early
 * when the tool is absent. Other tests build RIFF images byte by byte with chunk, riff and fmt16,
 * or write them with wavHeader. Files go under machineDir().
 */
#include "platform/hw/wavengine.h"
#include "platform/hw/wavfile.h"

#include "platform/hw/tests/audio_test_util.h"
#include "platform/testing/fixture.h"

#include <sstream>

namespace px::hw {
namespace {

using px::hw::testing::output;
using px::hw::testing::readBytes;
using px::hw::testing::run;
using px::hw::testing::writeBytes;

// Single-quotes a path for the shell command line.
std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// 8-bit WAV samples are unsigned and 16-bit samples are signed, so sox is told the encoding that
// matches each width.
std::string soxEncoding(const AudioFormat& f) { return f.bits == 8 ? "unsigned-integer" : "signed-integer"; }

// A sox-made tone file in `format`, `frames` long.
std::filesystem::path soxTone(const std::filesystem::path& dir, const AudioFormat& f, int frames) {
  // The name carries rate, channels and bits, so tones of different formats do not overwrite each
  // other.
  const auto path = dir / ("tone_" + std::to_string(f.rate_hz) + "_" + std::to_string(f.channels) + "_" +
                           std::to_string(f.bits) + ".wav");
  // The s suffix gives the length in sample frames, and two sine tones fill the file.
  run("sox -R -r " + std::to_string(f.rate_hz) + " -n -b " + std::to_string(f.bits) + " -e " + soxEncoding(f) +
      " -c " + std::to_string(f.channels) + " " + q(path) + " synth " + std::to_string(frames) +
      "s sine 300 sine 500");
  return path;
}

std::vector<std::uint8_t> soxRaw(const std::filesystem::path& wav) {
  // sox writes the samples without a header, giving the bytes a reader of the file should deliver.
  const auto raw = wav.string() + ".raw";
  run("sox " + q(wav) + " -t raw " + q(raw));
  return readBytes(raw);
}

class AudioWavFileTest : public px::testing::MachineTest {};

TEST_F(AudioWavFileTest, SinkFileIsReadBackBySoxWithTheRightFormatLengthAndSamples) {
  // Without sox the test is skipped, not failed.
  if (!px::testing::requireTool("sox")) return;
  const AudioFormat formats[] = {{11025, 1, 8}, {22050, 2, 16}, {5512, 2, 8}, {48000, 1, 16}};
  for (const auto& f : formats) {
    const auto path = machineDir() / "out.wav";
    const int frames = 40001;  // odd: 8-bit mono needs the pad byte
    std::vector<std::uint8_t> bytes(frames * f.bytesPerFrame());
    // Neighbouring bytes differ, so a dropped or shifted byte shows in the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    {
      // A small block the sink gathers, one it writes straight through, then the rest.
      WavFileSink sink(path);
      WaveOutEngine engine(f, &sink);
      // One frame more than kWavSinkDirectBytes, so this block reaches the size the sink writes
      // straight through.
      const std::size_t direct = kWavSinkDirectBytes + f.bytesPerFrame();
      engine.queue({std::span(bytes).first(1000), false, false, 1, {}});
      engine.queue({std::span(bytes).subspan(1000, direct), false, false, 1, {}});
      engine.queue({std::span(bytes).subspan(1000 + direct), false, false, 1, {}});
      // The sink and engine are destroyed at the closing brace, and the checks below read the file
      // after that.
      advance(10000);
    }
    const std::string where = std::to_string(f.rate_hz) + "/" + std::to_string(f.channels) + "/" + std::to_string(f.bits);
    EXPECT_EQ(output("soxi -r " + q(path)), std::to_string(f.rate_hz)) << where;
    EXPECT_EQ(output("soxi -c " + q(path)), std::to_string(f.channels)) << where;
    EXPECT_EQ(output("soxi -b " + q(path)), std::to_string(f.bits)) << where;
    // soxi -s counts sample frames.
    EXPECT_EQ(output("soxi -s " + q(path)), std::to_string(frames)) << where;
    EXPECT_EQ(soxRaw(path), bytes) << where;
    const auto file = readBytes(path);
    // A 44-byte header, then the data, then a pad byte when the data length is odd, as it is for
    // 8-bit mono here.
    EXPECT_EQ(file.size(), 44 + bytes.size() + (bytes.size() & 1)) << where;
  }
}

TEST_F(AudioWavFileTest, SinkFileIsValidAfterEachStreamAndAppendsStreamsOfTheSameFormat) {
  const auto path = machineDir() / "two.wav";
  WavFileSink sink(path);
  const AudioFormat f{8000, 1, 8};
  const std::vector<std::uint8_t> a(333, 10), b(100, 20);
  sink.begin(f);
  sink.write(a);
  sink.end();
  // The file is read back after each end(), so the header must be complete after every stream.
  auto info = readWavInfo(path);
  EXPECT_EQ(info.dataBytes, 333u);
  EXPECT_EQ(readBytes(path).size(), 44u + 334u);  // pad byte
  sink.begin(f);
  sink.write(b);
  sink.end();
  info = readWavInfo(path);
  EXPECT_EQ(info.dataBytes, 433u);
  const auto file = readBytes(path);
  EXPECT_EQ(file[44 + 333], 20);  // the old pad byte was overwritten by data
  EXPECT_EQ(file.size(), 44u + 434u);
  // A stream of another format follows in the file's format: 16-bit stereo 257 is 8-bit 129.
  sink.begin({8000, 2, 16});
  sink.write(std::vector<std::uint8_t>(7, 1));  // a frame and three quarters
  // This last byte completes the second frame, which was split over two writes. Each 16-bit stereo
  // frame becomes one 8-bit mono byte, so the data grows by 2.
  sink.write(std::vector<std::uint8_t>(1, 1));
  sink.end();
  info = readWavInfo(path);
  EXPECT_EQ(info.format.channels, 1);
  EXPECT_EQ(info.format.bitsPerSample, 8);
  EXPECT_EQ(info.dataBytes, 435u);
  const auto after = readBytes(path);
  EXPECT_EQ(after[44 + 433], 129);
  EXPECT_EQ(after[44 + 434], 129);
  // The first 433 data bytes are the same as before the third stream.
  EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + 44, after.begin() + 44 + 433), std::vector<std::uint8_t>(file.begin() + 44, file.begin() + 44 + 433));
}

TEST_F(AudioWavFileTest, SinkTakesTheFormatOfTheFirstStreamThatPlayedSomething) {
  const auto path = machineDir() / "late.wav";
  WavFileSink sink(path);
  sink.begin({11025, 1, 8});
  sink.end();  // opened and closed without a byte
  sink.begin({22050, 2, 16});
  sink.write(std::vector<std::uint8_t>(40, 2));
  sink.end();
  const auto info = readWavInfo(path);
  // The empty first stream did not fix the format; the 22050 Hz stereo 16-bit stream did.
  EXPECT_EQ(toAudioFormat(info.format), (AudioFormat{22050, 2, 16}));
  EXPECT_EQ(info.dataBytes, 40u);
}

TEST_F(AudioWavFileTest, ConverterStepsRatesAndMixesChannelsAsTheSourceDoes) {
  struct Case {
    AudioFormat from, to;
    std::vector<std::uint8_t> in, expected;
  };
  // Doubling the rate repeats each frame, and halving keeps every other one. 8-bit 129 becomes
  // 16-bit 0x0100 (bytes 0, 1) and 126 becomes 0xFE00. Each mono frame goes to both sides and is
  // written twice for the doubled rate, so 2 input frames give 16 bytes.
  const std::vector<Case> cases = {
      {{8000, 1, 8}, {16000, 1, 8}, {10, 20, 30}, {10, 10, 20, 20, 30, 30}},
      {{16000, 1, 8}, {8000, 1, 8}, {10, 20, 30, 40, 50}, {10, 30, 50}},
      {{11025, 1, 8}, {22050, 2, 16}, {128 + 1, 128 - 2}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 0xFE, 0, 0xFE, 0, 0xFE, 0, 0xFE}},
      // Left 0x0200 and right 0x0400 mix to 0x0300, 8-bit 128 + 3.
      {{8000, 2, 16}, {8000, 1, 8}, {0, 2, 0, 4, 0, 0xFE, 0, 0xFC}, {131, 125}},
      // 44100 to 22050 with a split frame: every other frame.
      {{44100, 1, 16}, {22050, 1, 16}, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}, {1, 0, 3, 0, 5, 0}},
  };
  for (const auto& c : cases) {
    FrameConverter converter(c.from, c.to);
    std::vector<std::uint8_t> out;
    // In two pieces, the first ending inside a frame when frames have more than one byte.
    const std::size_t cut = c.in.size() / 2 + 1;
    converter.convert(std::span(c.in).first(cut), out);
    converter.convert(std::span(c.in).subspan(cut), out);
    EXPECT_EQ(out, c.expected) << c.from.rate_hz << "/" << c.from.channels << "/" << c.from.bits << " to "
                               << c.to.rate_hz << "/" << c.to.channels << "/" << c.to.bits;
  }
}

TEST_F(AudioWavFileTest, SourceDeliversSoxFilesInEveryCardFormatByteForByte) {
  if (!px::testing::requireTool("sox")) return;
  // Every rate listed here, with 1 or 2 channels and 8 or 16 bits.
  for (std::uint32_t rate : {5512u, 11025u, 22050u, 27428u, 44100u, 48000u})
    for (std::uint16_t channels : {1, 2})
      for (std::uint16_t bits : {8, 16}) {
        const AudioFormat f{rate, channels, bits};
        const auto path = soxTone(machineDir(), f, 777);
        const auto expected = soxRaw(path);
        // Each tone is 777 frames, and sox's raw output must have exactly that length.
        ASSERT_EQ(expected.size(), 777u * f.bytesPerFrame()) << path;
        WavFileSource source(path);
        EXPECT_EQ(source.fileFormat(), f) << path;
        source.begin(f);
        // Two frames longer than the file, so the test can see what comes after its end.
        std::vector<std::uint8_t> got(expected.size() + 2 * f.bytesPerFrame());
        source.read(std::span(got).first(501));  // reads need not end on frames
        source.read(std::span(got).subspan(501));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin())) << path;
        // Past the end of the file the source gives the format's silence byte, up to the last byte
        // asked for.
        EXPECT_EQ(got[expected.size()], silenceByte(f)) << path;
        EXPECT_EQ(got.back(), silenceByte(f)) << path;
      }
}

TEST_F(AudioWavFileTest, SourceFeedsTheInputEngine) {
  if (!px::testing::requireTool("sox")) return;
  const AudioFormat f{22050, 2, 16};
  // 2205 frames at 22050 Hz is 100 ms, the time advanced below.
  const auto path = soxTone(machineDir(), f, 2205);
  const auto expected = soxRaw(path);
  WavFileSource source(path);
  WaveInEngine engine(f, source);
  std::vector<std::uint8_t> block(expected.size());
  std::size_t recorded = 0;
  engine.queue({block, [&](std::size_t n) { recorded = n; }});
  engine.start();
  advance(100);
  EXPECT_EQ(recorded, expected.size());
  EXPECT_EQ(block, expected);
}

TEST_F(AudioWavFileTest, SourceLoopsOrEndsInSilence) {
  const AudioFormat f{8000, 1, 8};
  const auto path = machineDir() / "short.wav";
  // A 3-byte data chunk plus its pad byte 0, which must never be read as a sample.
  std::vector<std::uint8_t> file = wavHeader(f, 3);
  file.insert(file.end(), {1, 2, 3, 0});
  writeBytes(path, file);
  std::vector<std::uint8_t> got(8);
  WavFileSource looping(path, WavFileSource::AtEnd::Loop);
  looping.begin(f);
  looping.read(got);
  // Loop restarts at the first data byte after the third.
  EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3, 1, 2}));
  WavFileSource ending(path, WavFileSource::AtEnd::Silence);
  ending.begin(f);
  ending.read(got);
  // Silence gives 128 for each byte after the data.
  EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2, 3, 128, 128, 128, 128, 128}));
}

TEST_F(AudioWavFileTest, SourceConvertsChannelsBitsAndRateToTheStreamFormat) {
  const auto path = machineDir() / "m8.wav";
  std::vector<std::uint8_t> file = wavHeader({11025, 1, 8}, 4);
  file.insert(file.end(), {128, 192, 64, 255});
  writeBytes(path, file);
  WavFileSource source(path);
  source.begin({22050, 2, 16});  // each file frame twice, on both sides, 16-bit
  std::vector<std::uint8_t> got(8 * 4);
  source.read(got);
  // 8-bit 128 is 0, 192 is 64 x 256 = 16384, 64 is -16384 and 255 is 127 x 256 = 32512. Each value
  // is listed once for left and once for right.
  const std::int16_t expected[] = {0, 0, 16384, 16384, -16384, -16384, 32512, 32512};
  for (std::size_t frame = 0; frame < 8; ++frame)
    for (std::size_t side = 0; side < 2; ++side) {
      const std::size_t at = frame * 4 + side * 2;
      const auto value = static_cast<std::int16_t>(got[at] | got[at + 1] << 8);
      // Each file frame fills two output frames at the doubled rate, so output frame f reads entry
      // f / 2 x 2 + side.
      EXPECT_EQ(value, expected[frame / 2 * 2 + side]) << frame;
    }
}

TEST_F(AudioWavFileTest, FilesTheCardCannotPlayAreRefusedBySoxExample) {
  if (!px::testing::requireTool("sox")) return;
  const std::pair<const char*, const char*> cases[] = {
      {"-r 44100 -n -b 24 -c 2", "PCM"},  // written with the extensible tag
      {"-r 22050 -n -e floating-point -b 32 -c 1", "PCM"},
      {"-r 8000 -n -e ima-adpcm -c 1", "PCM"},
      {"-r 96000 -n -b 16 -c 2", "rate"},
      {"-r 22050 -n -b 16 -c 4", "PCM"},  // extensible format tag
  };
  // Each file must be refused with a reason containing the expected word; the float, ADPCM and
  // extensible-tag files all count as not PCM.
  for (const auto& [args, why] : cases) {
    const auto path = machineDir() / "refused.wav";
    run(std::string("sox -R ") + args + " " + q(path) + " synth 0.05 sine 440");
    try {
      WavFileSource source(path);
      ADD_FAILURE() << args << " was accepted";
    } catch (const EndpointError& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << args << ": " << e.what();
    }
  }
}

// Writes a chunk whose declared size may differ from its body, to make chunks with wrong sizes.
std::vector<std::uint8_t> chunk(const char* id, std::vector<std::uint8_t> body, std::uint32_t declared) {
  std::vector<std::uint8_t> out(id, id + 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(declared >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
// A chunk whose declared size equals its body, followed by a zero pad byte after an odd body, as
// RIFF chunks take.
std::vector<std::uint8_t> chunk(const char* id, std::vector<std::uint8_t> body) {
  const auto size = static_cast<std::uint32_t>(body.size());
  auto out = chunk(id, body, size);
  if (size & 1) out.push_back(0);
  return out;
}
// A RIFF WAVE image whose size covers the form type and all the chunks.
std::vector<std::uint8_t> riff(std::vector<std::vector<std::uint8_t>> chunks) {
  std::vector<std::uint8_t> body{'W', 'A', 'V', 'E'};
  for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return chunk("RIFF", body);
}
std::vector<std::uint8_t> fmt16(std::uint16_t channels, std::uint16_t bits, std::uint16_t align) {
  // The fields in order are PCM tag 1, channels, 8000 Hz, 8000 x align bytes a second, align and
  // bits. The rate goes out as fixed bytes and the average as its low three bytes.
  const WaveFormatBlock b{1, channels, 8000, 8000u * align, align, bits};
  return {static_cast<std::uint8_t>(b.formatTag), 0, static_cast<std::uint8_t>(b.channels), 0, 0x40, 0x1F, 0, 0,
          static_cast<std::uint8_t>(b.avgBytesPerSec & 0xFF), static_cast<std::uint8_t>(b.avgBytesPerSec >> 8),
          static_cast<std::uint8_t>(b.avgBytesPerSec >> 16), 0, static_cast<std::uint8_t>(align), 0,
          static_cast<std::uint8_t>(bits), 0};
}

TEST_F(AudioWavFileTest, MalformedFilesGiveAClearErrorOrOnlyWhatIsReallyThere) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;       // nullptr: accepted
    std::uint64_t dataBytes;  // when accepted
  };
  // 8-bit mono with align 1, and a 5-byte data chunk padded to 6.
  const auto fmt = chunk("fmt ", fmt16(1, 8, 1));
  const auto data5 = chunk("data", {1, 2, 3, 4, 5});
  auto truncatedHeader = riff({fmt, data5});
  // 30 bytes: 12 of RIFF header, 8 of fmt chunk header and 10 of its 16-byte body.
  truncatedHeader.resize(30);
  // Accepted cases report only what is really in the file. A data size past the end is cut to the
  // 4 bytes present, a 7-byte body with 4-byte frames keeps 4, an oversized RIFF size changes
  // nothing, and the pad byte after the odd LIST body must be skipped to find fmt. A chunk size
  // running past the end hides the data chunk, and data placed before fmt is refused as having no
  // data.
  const Case cases[] = {
      {"empty", {}, "not a RIFF WAVE", 0},
      {"not riff", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF WAVE", 0},
      {"ends inside fmt", truncatedHeader, "ends inside", 0},
      {"no fmt", riff({data5}), "no \"fmt \"", 0},
      {"short fmt", riff({chunk("fmt ", {1, 0, 1, 0}), data5}), "shorter than 16", 0},
      {"data before fmt", riff({data5, fmt}), "no \"data\"", 0},
      {"block align 0", riff({chunk("fmt ", fmt16(1, 8, 0)), data5}), "block align", 0},
      {"odd chunk before fmt", riff({chunk("LIST", {'I', 'N', 'F'}), fmt, data5}), nullptr, 5},
      {"data longer than file", riff({fmt, chunk("data", {1, 2, 3, 4}, 1000000)}), nullptr, 4},
      {"partial frame dropped", riff({chunk("fmt ", fmt16(2, 16, 4)), chunk("data", {1, 2, 3, 4, 5, 6, 7})}), nullptr, 4},
      {"riff size too big", [&] { auto b = riff({fmt, data5}); b[4] = 0xFF; b[5] = 0xFF; return b; }(), nullptr, 5},
      {"chunk size past end", riff({fmt, chunk("JUNK", {}, 0xFFFFFFF0u)}), "no \"data\"", 0},
  };
  for (const auto& c : cases) {
    // readWavInfo also takes a stream, so these images need no file on disk.
    std::istringstream in(std::string(c.bytes.begin(), c.bytes.end()));
    if (c.error) {
      try {
        readWavInfo(in);
        ADD_FAILURE() << c.name << " was accepted";
      } catch (const EndpointError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.name << ": " << e.what();
      }
    } else {
      EXPECT_EQ(readWavInfo(in).dataBytes, c.dataBytes) << c.name;
    }
  }
}

}  // namespace
}  // namespace px::hw
