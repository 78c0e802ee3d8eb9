// Microsoft ADPCM files against independent tools: files made by sox and ffmpeg decode as
// sox and libsndfile decode them; our files equal those of a python3 writer of its own and
// decode in sox and libsndfile as in our decoder; sndfile-info reads our layout.
#include "wavedeck/store/adpcm.h"
#include "wavedeck/store/tests/adpcm_fixture.h"
#include "wavedeck/store/tests/tool_run.h"
#include "platform/testing/fixture.h"

#include <cstdio>
#include <cstdlib>

namespace wavedeck::testing {
namespace {

std::filesystem::path testsDirectory() { return px::testing::sourcePath("wavedeck/store/tests"); }

std::vector<BYTE> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Our decoder over a whole file's data chunk, to 16 bits: every frame the blocks give.
std::vector<BYTE> decodedByUs(const std::vector<BYTE>& file) {
  const auto fmt = chunkBody(file, "fmt ");
  const auto data = chunkBody(file, "data");
  if (fmt.size() < kAdpcmFormatBytes) return {};
  const AdpcmWaveFormat record = DecodeAdpcmFormat(fmt.data(), static_cast<DWORD>(fmt.size()));
  const std::size_t blocks = data.size() / record.wf.nBlockAlign + 1;
  std::vector<BYTE> out(blocks * record.wSamplesPerBlock * record.wf.nChannels * 2);
  out.resize(DecodeAdpcmBlocks(record, data.data(), pcmFormat(record.wf.nChannels, 8000, 16), out.data(),
                               static_cast<DWORD>(data.size())));
  return out;
}

// The bytes of the frames a full block gives, times the full blocks of the data.
std::size_t fullBlockBytes(const std::vector<BYTE>& file) {
  const auto fmt = chunkBody(file, "fmt ");
  const AdpcmWaveFormat record = DecodeAdpcmFormat(fmt.data(), static_cast<DWORD>(fmt.size()));
  return chunkBody(file, "data").size() / record.wf.nBlockAlign * record.wSamplesPerBlock * record.wf.nChannels * 2;
}

DWORD factFrames(const std::vector<BYTE>& file) {
  const auto fact = chunkBody(file, "fact");
  DWORD frames = 0;
  if (fact.size() >= 4) std::memcpy(&frames, fact.data(), 4);
  return frames;
}

std::vector<BYTE> prefix(const std::vector<BYTE>& bytes, std::size_t count) {
  return std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

class AdpcmToolTest : public AdpcmTest {
 protected:
  // 16-bit decodings of a file by sox and by libsndfile.
  std::vector<BYTE> soxDecoding(const std::filesystem::path& file) {
    const auto raw = file.string() + ".sox.raw";
    EXPECT_TRUE(runTool("sox " + shellQuoted(file) + " -t raw -e signed-integer -b 16 " + shellQuoted(raw)).ok) << file;
    return readFile(raw);
  }
  std::vector<BYTE> sndfileDecoding(const std::filesystem::path& file) {
    const auto wav = file.string() + ".sndfile.wav";
    EXPECT_TRUE(runTool("sndfile-convert -pcm16 " + shellQuoted(file) + " " + shellQuoted(wav)).ok) << file;
    return chunkBody(readFile(wav), "data");
  }
  // python3's narrowing of 16-bit samples to the 8-bit bytes a loaded buffer holds, for every
  // "*.raw" of a host folder at once (into "*.raw.8").
  void narrowWithPython(const std::filesystem::path& folder) {
    const std::string script =
        "import glob, os, struct, sys\n"
        "for name in glob.glob(os.path.join(sys.argv[1], '*.raw')):\n"
        "    d = open(name, 'rb').read()\n"
        "    s = struct.unpack('<%dh' % (len(d) // 2), d)\n"
        "    open(name + '.8', 'wb').write(bytes(((x >> 8) + 128) & 0xFF for x in s))\n";
    ASSERT_TRUE(runTool("python3 -c \"" + script + "\" " + shellQuoted(folder)).ok);
  }

  // A peer-made ADPCM file: our decoder gives what sox gives (every frame of the data) and what
  // libsndfile gives (it decodes full blocks only); sox's decoding is kept as NAME.raw.
  void expectDecodedAsPeersDo(const std::string& relative, const std::string& label) {
    const auto host = hostPath(relative);
    const auto file = readFile(host);
    const auto ours = decodedByUs(file);
    ASSERT_FALSE(ours.empty()) << label;
    const auto bySox = soxDecoding(host);
    std::filesystem::rename(host.string() + ".sox.raw", host.string() + ".raw");
    EXPECT_EQ(ours.size(), bySox.size()) << label;
    EXPECT_TRUE(ours == bySox) << label << ": sox";
    const auto bySndfile = sndfileDecoding(host);
    EXPECT_GE(bySndfile.size(), fullBlockBytes(file)) << label;
    EXPECT_TRUE(prefix(ours, bySndfile.size()) == bySndfile) << label << ": libsndfile";
  }

  // Loads each file and compares the 8-bit buffer with python3's narrowing of sox's decoding,
  // up to the "fact" count.
  void expectLoadedAsNarrowed(const std::vector<std::string>& relatives) {
    for (const auto& relative : relatives) {
      const auto file = readHostFile(relative);
      const auto narrowed = readFile(hostPath(relative).string() + ".raw.8");
      const DWORD frames = factFrames(file);
      const WORD channels = DecodeAdpcmFormat(chunkBody(file, "fmt ").data(), 50).wf.nChannels;
      ASSERT_GE(narrowed.size(), std::size_t{frames} * channels) << relative;
      const std::string dos = "C:\\" + relative.substr(2);
      inStore([&] {
        const UINT index = LoadWaveFile(0, dos.c_str());
        ASSERT_NE(index, 0u) << relative;
        EXPECT_EQ(WaveBufferFormat(index).wBitsPerSample, 8) << relative;
        EXPECT_EQ(WaveBufferFrames(index), frames) << relative;
        EXPECT_TRUE(bufferBytes(index) == prefix(narrowed, std::size_t{frames} * channels)) << relative;
      });
    }
  }

  // A sox-made source of `length` at `rate`, a sweep and noise per channel.
  // `sound` replaces the sweep and noise with sox synth arguments of its own.
  void makeSource(const std::string& relative, DWORD rate, WORD channels, WORD bits, const std::string& length,
                  const std::string& sound = "") {
    std::filesystem::create_directories(hostPath(relative).parent_path());
    const std::string encoding = bits == 8 ? " -e unsigned-integer" : " -e signed-integer";
    const std::string synth = !sound.empty()  ? " synth " + length + " " + sound
                              : channels == 1 ? " synth " + length + " sine 200-5000 pinknoise gain -4"
                                              : " synth " + length + " sine 200-5000 pinknoise gain -4 remix 1 1v0.6,2";
    ASSERT_TRUE(runTool("sox -R -r " + std::to_string(rate) + " -n -b " + std::to_string(bits) + encoding + " -c " +
                        std::to_string(channels) + " " + shellQuoted(hostPath(relative)) + synth)
                    .ok);
  }
};

const DWORD kRates[] = {8000, 11025, 22050, 32000, 44100, 48000};

TEST_F(AdpcmToolTest, FilesMadeBySoxAndFfmpegDecodeAsSoxAndLibsndfileDecodeThem) {
  if (!haveTools({"sox", "ffmpeg", "sndfile-convert", "python3"})) return;
  std::vector<std::string> made;
  for (const DWORD rate : kRates) {
    for (const WORD channels : {1, 2}) {
      const std::string name = std::to_string(rate) + "_" + std::to_string(channels);
      makeSource("C/PEERS/SRC.WAV", rate, channels, 16, "0.2");
      const auto source = shellQuoted(hostPath("C/PEERS/SRC.WAV"));
      const std::string sox = "C/PEERS/S" + name + ".WAV";
      const std::string ffmpeg = "C/PEERS/F" + name + ".WAV";
      ASSERT_TRUE(runTool("sox -D " + source + " -e ms-adpcm " + shellQuoted(hostPath(sox))).ok);
      ASSERT_TRUE(runTool("ffmpeg -v error -y -i " + source + " -c:a adpcm_ms " + shellQuoted(hostPath(ffmpeg))).ok);
      // ffmpeg writes 1024-byte blocks and a LIST chunk before the data.
      const auto file = readHostFile(ffmpeg);
      EXPECT_EQ(DecodeAdpcmFormat(chunkBody(file, "fmt ").data(), 50).wf.nBlockAlign, 1024) << ffmpeg;
      EXPECT_FALSE(chunkBody(file, "LIST").empty()) << ffmpeg;
      expectDecodedAsPeersDo(sox, sox);
      expectDecodedAsPeersDo(ffmpeg, ffmpeg);
      made.push_back(sox);
      made.push_back(ffmpeg);
    }
  }
  narrowWithPython(hostPath("C/PEERS"));
  expectLoadedAsNarrowed(made);
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{});
}

struct EncodeCase {
  DWORD rate;
  WORD channels;
  WORD bits;
  const char* length;
  const char* sound = "";
};

TEST_F(AdpcmToolTest, OurFilesEqualAnIndependentWriterAndDecodeInSoxAndLibsndfile) {
  if (!haveTools({"sox", "sndfile-convert", "python3"})) return;
  const EncodeCase cases[] = {
      {11025, 1, 8, "1003s"}, {22050, 2, 16, "4100s"}, {44100, 1, 16, "5001s"},
      {8000, 2, 8, "1501s"},  {48000, 2, 16, "4073s"}, {32000, 1, 16, "2050s"},
      // Full-scale noise and a square at half the rate: the trial totals pass 32 bits and wrap.
      {44100, 2, 16, "3001s", "whitenoise"}, {22050, 1, 16, "2001s", "square 11025"},
      // Blocks of 8704 and 17408 bytes, whose samples per block pass 16 bits of arithmetic.
      {192000, 2, 16, "9001s"}, {384000, 1, 16, "18001s"},
  };
  const auto reference = testsDirectory() / "adpcm_reference.py";
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.rate) + "/" + std::to_string(c.channels) + "/" + std::to_string(c.bits) + " " + c.sound;
    makeSource("C/SRC.WAV", c.rate, c.channels, c.bits, c.length, c.sound);
    inStore([&] {
      const UINT index = LoadWaveFile(0, "C:\\SRC.WAV");
      ASSERT_NE(index, 0u) << label;
      ASSERT_EQ(SaveAdpcmFile("C:\\OURS.WAV", index), 1) << label;
    });
    ASSERT_TRUE(runTool("python3 " + shellQuoted(reference) + " " + shellQuoted(hostPath("C/SRC.WAV")) + " " +
                        shellQuoted(hostPath("C/REF.WAV")))
                    .ok)
        << label;
    const auto ours = readHostFile("C/OURS.WAV");
    EXPECT_TRUE(ours == readHostFile("C/REF.WAV")) << label << ": our file and the reference writer's differ";
    expectDecodedAsPeersDo("C/OURS.WAV", label);
  }
  EXPECT_EQ(adpcmBoxes(), std::vector<AreaBox>{});
}

TEST_F(AdpcmToolTest, SndfileInfoReadsOurLayout) {
  if (!haveTools({"sndfile-info"})) return;
  inStore([&] {
    const UINT index = makeBuffer(pcmFormat(1, 11025, 16), sineBytes(1000, 1, 11025, 16), false);
    ASSERT_EQ(SaveAdpcmFile("C:\\ONE.WAV", index), 1);
  });
  const std::string info = runTool("sndfile-info " + shellQuoted(hostPath("C/ONE.WAV"))).out;
  for (const char* line : {"fmt  : 50", "Format        : 0x2", "Channels      : 1", "Sample Rate   : 11025",
                           "Block Align   : 256", "Bit Width     : 4", "Samples/Block : 500", "fact : 4",
                           "frames  : 1000", "data : 512"}) {
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }
}

TEST_F(AdpcmToolTest, ASoxFileOfThreeChannelsIsRefused) {
  if (!haveTools({"sox"})) return;
  ASSERT_TRUE(runTool("sox -R -r 11025 -n -c 3 -e ms-adpcm " + shellQuoted(hostPath("C/C3.WAV")) + " synth 0.1 sine 440").ok);
  inStore([&] { EXPECT_EQ(LoadWaveFile(0, "C:\\C3.WAV"), 0u); });
  EXPECT_EQ(adpcmBoxes(), (std::vector<AreaBox>{{6031, 4, 6, 2046}}));
}

}  // namespace
}  // namespace wavedeck::testing
