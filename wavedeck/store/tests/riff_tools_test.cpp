// Wave files made and read by independent tools: sox, ffmpeg, python3's wave module and
// libsndfile's sndfile-info.
#include "wavedeck/store/tests/store_fixture.h"
#include "wavedeck/store/tests/tool_run.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace wavedeck::testing {
namespace {

// "key=value" lines as ffprobe prints them.
std::map<std::string, std::string> keyValues(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class ToolTest : public StoreTest {
 protected:
  // What sox and ffprobe say about a file, next to what the loaded buffer holds.
  void expectPeersAgree(const std::string& relative, const char* dosPath) {
    // Every expected value comes from the tools before the store is touched. soxi gives channels,
    // rate and sample count. ffprobe gives the same plus bits per sample and duration_ts. sox
    // writes the headerless sample bytes next to the file as <name>.raw. The loaded buffer must
    // match each of these, and its frames must match the raw file byte for byte.
    const auto host = hostPath(relative);
    const std::string channels = trimmed(runTool("soxi -c " + shellQuoted(host)).out);
    const std::string rate = trimmed(runTool("soxi -r " + shellQuoted(host)).out);
    const std::string samples = trimmed(runTool("soxi -s " + shellQuoted(host)).out);
    auto probe = keyValues(runTool("ffprobe -v error -select_streams a:0 -show_entries "
                               "stream=sample_rate,channels,bits_per_sample,duration_ts -of default=nw=1 " +
                               shellQuoted(host))
                               .out);
    // Asserted, because without the raw file the byte comparison below would read an empty host
    // file and fail for the wrong reason.
    ASSERT_TRUE(runTool("sox " + shellQuoted(host) + " -t raw " + shellQuoted(host.string() + ".raw")).ok);
    std::vector<BYTE> raw = readHostFile(relative + ".raw");
    inStore([&] {
      // The same host file is loaded through its machine path; index 0 means the store refused it.
      const UINT index = LoadWaveFile(0, dosPath);
      ASSERT_NE(index, 0u) << relative;
      const PCMWAVEFORMAT format = WaveBufferFormat(index);
      EXPECT_EQ(std::to_string(format.wf.nChannels), channels) << relative;
      EXPECT_EQ(std::to_string(format.wf.nSamplesPerSec), rate) << relative;
      EXPECT_EQ(std::to_string(WaveBufferFrames(index)), samples) << relative;
      EXPECT_EQ(std::to_string(format.wf.nChannels), probe["channels"]) << relative;
      EXPECT_EQ(std::to_string(format.wf.nSamplesPerSec), probe["sample_rate"]) << relative;
      EXPECT_EQ(std::to_string(format.wBitsPerSample), probe["bits_per_sample"]) << relative;
      EXPECT_EQ(std::to_string(WaveBufferFrames(index)), probe["duration_ts"]) << relative;
      // bufferBytes answers an empty vector when the read fails, so a failed read shows up here as
      // a mismatch rather than a crash.
      EXPECT_EQ(bufferBytes(index), raw) << relative;
    });
  }
};

TEST_F(ToolTest, FilesMadeBySoxAndFfmpegLoadAsThePeersReadThem) {
  // The test returns early and passes when any of the four tools is missing, so it only checks
  // something on hosts that have all of them.
  if (!haveTools({"sox", "soxi", "ffmpeg", "ffprobe"})) return;
  std::filesystem::create_directories(hostPath("C/T"));
  // 8-bit unsigned mono has one byte per frame, so the odd sample count asserted below also makes
  // an odd data chunk, which needs a pad byte after it.
  ASSERT_TRUE(runTool("sox -n -r 11025 -b 8 -c 1 -e unsigned-integer " + shellQuoted(hostPath("C/T/M8.WAV")) +
                  " synth 0.0231 sine 440").ok);
  ASSERT_TRUE(runTool("sox -n -r 44100 -b 16 -c 2 " + shellQuoted(hostPath("C/T/S16.WAV")) + " synth 0.1 sine 440 sine 660").ok);
  ASSERT_TRUE(runTool("ffmpeg -v error -y -f lavfi -i sine=f=440:sample_rate=22050:duration=0.5 -ac 1 -c:a pcm_s16le " +
                  shellQuoted(hostPath("C/T/LIST.WAV")))
                  .ok);
  // The sox file has an odd data size; the ffmpeg one a LIST chunk.
  EXPECT_EQ(std::stoi(runTool("soxi -s " + shellQuoted(hostPath("C/T/M8.WAV"))).out) % 2, 1);
  const auto list = readHostFile("C/T/LIST.WAV");
  // std::end of the literal points past its terminating NUL, hence the -1, so only the four
  // letters are searched for.
  EXPECT_NE(std::search(list.begin(), list.end(), std::begin("LIST"), std::end("LIST") - 1), list.end());
  expectPeersAgree("C/T/M8.WAV", "C:\\T\\M8.WAV");
  expectPeersAgree("C/T/S16.WAV", "C:\\T\\S16.WAV");
  expectPeersAgree("C/T/LIST.WAV", "C:\\T\\LIST.WAV");
  // None of the three loads may show a box.
  EXPECT_EQ(boxCount(), 0u);
}

TEST_F(ToolTest, ExtensibleAndFloatFormatsAreRefused) {
  if (!haveTools({"ffmpeg", "sox"})) return;
  std::filesystem::create_directories(hostPath("C/T"));
  ASSERT_TRUE(runTool("ffmpeg -v error -y -f lavfi -i sine=sample_rate=22050:duration=0.1 -ac 3 -c:a pcm_s16le " +
                  shellQuoted(hostPath("C/T/EXT.WAV")))
                  .ok);
  ASSERT_TRUE(runTool("sox -n -r 8000 -e floating-point -b 32 " + shellQuoted(hostPath("C/T/FLOAT.WAV")) +
                      " synth 0.01 sine 440")
                  .ok);
  // Byte 20 of a canonical header is the low byte of the fmt chunk's format tag (12 bytes of RIFF
  // header plus 8 of chunk header). This first proves the tools wrote the formats meant to be
  // refused, so a refusal cannot come from some other fault.
  EXPECT_EQ(readHostFile("C/T/EXT.WAV")[20], 0xFE);  // WAVE_FORMAT_EXTENSIBLE
  EXPECT_EQ(readHostFile("C/T/FLOAT.WAV")[20], 3);   // IEEE float
  inStore([&] {
    EXPECT_EQ(LoadWaveFile(0, "C:\\T\\EXT.WAV"), 0u);
    EXPECT_EQ(LoadWaveFile(0, "C:\\T\\FLOAT.WAV"), 0u);
    // Refused loads leave no buffer in use.
    EXPECT_EQ(WaveBuffersInUse(), 0u);
  });
  // Each refused file shows one box, and the two boxes are the same.
  EXPECT_EQ(boxes(), (std::vector<Box>{{4, 6, 2006}, {4, 6, 2006}}));
}

// One save case; `file` forces temporary-file storage through makeBuffer, so both memory and file
// buffers get saved.
struct Saved {
  const char* name;
  PCMWAVEFORMAT format;
  DWORD frames;
  bool file;
};

TEST_F(ToolTest, SavedFilesReadBackIdenticalWithSoxPythonAndLibsndfile) {
  if (!haveTools({"sox", "python3", "sndfile-info"})) return;
  // Data sizes are frames times block align: M8 1103 bytes, S16 80,000, S8 32,770 and M16 1,554.
  // Only M8 is odd and so exercises the pad byte.
  const std::vector<Saved> cases = {
      {"M8", pcmFormat(1, 11025, 8), 1103, false},
      {"S16", pcmFormat(2, 44100, 16), 20000, true},
      {"S8", pcmFormat(2, 8000, 8), 16385, true},
      {"M16", pcmFormat(1, 22050, 16), 777, false},
  };
  std::filesystem::create_directories(hostPath("C/OUT"));
  for (const auto& c : cases) {
    // Seeding with the frame count gives each case different bytes.
    const auto data = patternBytes(c.frames * c.format.wf.nBlockAlign, c.frames);
    const std::string relative = std::string("C/OUT/") + c.name + ".WAV";
    inStore([&] {
      const UINT index = makeBuffer(c.format, data, c.file);
      ASSERT_EQ(SaveWaveFile((std::string("C:\\OUT\\") + c.name + ".WAV").c_str(), index, FALSE), 1);
    });
    const auto host = hostPath(relative);
    const auto bytes = readHostFile(relative);

    // Python's wave module prints channels, sample width in bytes, rate and frame count, then
    // writes every frame's bytes to <name>.py; the saved file and that output path arrive as
    // argv[1] and argv[2].
    const ToolRun python = runTool("python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                           "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()); "
                           "open(sys.argv[2],'wb').write(w.readframes(w.getnframes()))\" " +
                           shellQuoted(host) + " " + shellQuoted(host.string() + ".py"));
    ASSERT_TRUE(python.ok) << python.out;
    std::ostringstream expectedPython;
    // For S16 this builds "2 2 44100 20000", with 16 bits / 8 giving the width of 2.
    expectedPython << c.format.wf.nChannels << ' ' << c.format.wBitsPerSample / 8 << ' '
                   << c.format.wf.nSamplesPerSec << ' ' << c.frames;
    EXPECT_EQ(trimmed(python.out), expectedPython.str()) << c.name;
    EXPECT_EQ(readHostFile(relative + ".py"), data) << c.name;

    ASSERT_TRUE(runTool("sox " + shellQuoted(host) + " -t raw " + shellQuoted(host.string() + ".raw")).ok);
    // sox's raw output must equal the saved frames too.
    EXPECT_EQ(readHostFile(relative + ".raw"), data) << c.name;

    const ToolRun info = runTool("sndfile-info " + shellQuoted(host));
    ASSERT_TRUE(info.ok) << info.out;
    // libsndfile notes every odd data size, pad byte or not; that note is the only one allowed.
    std::string notes = info.out;
    const std::string oddNote = "*** 'data' chunk should be an even number of bytes in length.\n";
    // Only odd data gets the note removed; for even data any "***" line at all fails the check
    // below.
    if (data.size() % 2) {
      const auto at = notes.find(oddNote);
      ASSERT_NE(at, std::string::npos) << info.out;
      notes.erase(at, oddNote.size());
    }
    EXPECT_EQ(notes.find("***"), std::string::npos) << c.name << "\n" << info.out;
    // The RIFF size is the file length less the 8 bytes of "RIFF" and the size field. The data
    // size must be the unpadded count, e.g. 1103 for M8, even though the file itself is one byte
    // longer.
    EXPECT_NE(info.out.find("RIFF : " + std::to_string(bytes.size() - 8) + "\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("data : " + std::to_string(data.size()) + "\n"), std::string::npos) << info.out;
    EXPECT_EQ(bytes.size() % 2, 0u) << c.name;  // the pad byte of odd data is there
  }
  // No save may show a box.
  EXPECT_EQ(boxCount(), 0u);
}

}  // namespace
}  // namespace wavedeck::testing
