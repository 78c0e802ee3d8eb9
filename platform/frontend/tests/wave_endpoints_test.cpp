// --wave-out and --wave-in: the card's wave devices play into and record from the session's
// WAV files.
#include "platform/frontend/session.h"

#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/hw/wavfile.h"
#include "platform/mmsystem/wave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace px::frontend {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary directory with a random suffix. TearDown removes it through an
// error code, so a failed removal does not throw.
class WaveEndpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("pxwave-" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// The average byte rate equals the sample rate: one byte per sample.
PCMWAVEFORMAT monoEightBit() {
  PCMWAVEFORMAT f;
  f.wf.nSamplesPerSec = 11025;
  f.wf.nAvgBytesPerSec = 11025;
  return f;
}

TEST_F(WaveEndpoints, WaveOutputPlaysIntoTheWaveOutFile) {
  // At 11025 bytes per second, 1103 bytes is about a tenth of a second. The value i * 7 wraps
  // modulo 256, so the bytes vary.
  std::vector<std::uint8_t> played(1103);
  for (std::size_t i = 0; i < played.size(); ++i) played[i] = static_cast<std::uint8_t>(i * 7);
  {
    SessionConfig config;
    config.machineDir = dir_ / "machine";
    config.waveOut = dir_ / "out.wav";
    // The session is destroyed at the end of this block, before out.wav is opened for reading.
    Session session(config);
    HWAVEOUT device = 0;
    WAVEHDR header;  // the device is closed before the session ends
    // The wave calls run inside a scheduled task, and a failed open ends the task with 1.
    scheduler().createTask("player", [&] {
      const PCMWAVEFORMAT format = monoEightBit();
      if (waveOutOpen(&device, 0, &format.wf, 0, 0, 0) != MMSYSERR_NOERROR) return 1;
      header.lpData = reinterpret_cast<LPSTR>(played.data());
      header.dwBufferLength = static_cast<DWORD>(played.size());
      waveOutPrepareHeader(device, &header, sizeof header);
      waveOutWrite(device, &header, sizeof header);
      return 0;
    });
    // The header must be marked done within this advance, so the whole buffer has to have played.
    ASSERT_TRUE(session.advance(500));
    EXPECT_TRUE(header.dwFlags & WHDR_DONE);
    // Unprepare and close run in a second task once the buffer is done, and runUntilIdle lets that
    // task finish before the session goes away.
    scheduler().createTask("closer", [&] {
      waveOutUnprepareHeader(device, &header, sizeof header);
      waveOutClose(device);
      return 0;
    });
    ASSERT_TRUE(session.runUntilIdle());
  }
  std::ifstream in(dir_ / "out.wav", std::ios::binary);
  const hw::WavInfo info = hw::readWavInfo(in);
  EXPECT_EQ(info.format.samplesPerSec, 11025u);
  // ASSERT stops the test here, so the read below never runs with a length other than the one
  // played.
  ASSERT_EQ(info.dataBytes, played.size());
  std::vector<std::uint8_t> data(played.size());
  in.seekg(static_cast<std::streamoff>(info.dataOffset));
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  EXPECT_EQ(data, played);
}

TEST_F(WaveEndpoints, WaveInputRecordsFromTheWaveInFile) {
  std::vector<std::uint8_t> samples(2000);
  // The values 255 - i % 200 run from 255 down to 56 and then repeat, so any offset in the
  // recording shows.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(255 - i % 200);
  {
    // Writes an 11025 Hz mono 8-bit header followed by 2000 sample bytes. Closing the stream at
    // the end of the block flushes the file before the session opens it.
    std::ofstream out(dir_ / "in.wav", std::ios::binary);
    const auto header = hw::wavHeader(hw::AudioFormat{11025, 1, 8}, static_cast<std::uint32_t>(samples.size()));
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
  }
  std::vector<std::uint8_t> recorded(1000);  // outlives the session, which may still hand it back
  HWAVEIN device = 0;
  WAVEHDR header;
  SessionConfig config;
  config.machineDir = dir_ / "machine";
  config.waveIn = dir_ / "in.wav";
  Session session(config);
  // The 1000-byte buffer is half the file, so it fills from the first 1000 samples before the file
  // runs out, and the comparison below checks exactly those samples.
  scheduler().createTask("recorder", [&] {
    const PCMWAVEFORMAT format = monoEightBit();
    if (waveInOpen(&device, 0, &format.wf, 0, 0, 0) != MMSYSERR_NOERROR) return 1;
    header.lpData = reinterpret_cast<LPSTR>(recorded.data());
    header.dwBufferLength = static_cast<DWORD>(recorded.size());
    waveInPrepareHeader(device, &header, sizeof header);
    waveInAddBuffer(device, &header, sizeof header);
    waveInStart(device);
    return 0;
  });
  ASSERT_TRUE(session.advance(500));
  ASSERT_TRUE(header.dwFlags & WHDR_DONE);
  EXPECT_EQ(header.dwBytesRecorded, recorded.size());
  EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), samples.begin()));
}

// A file without a RIFF header makes the Session constructor throw SessionError, whose message
// names both the option and the file. If construction succeeds, the test fails.
TEST_F(WaveEndpoints, AWaveInFileThatIsNoWaveFileStopsTheSession) {
  std::ofstream(dir_ / "bad.wav") << "not a riff file";
  SessionConfig config;
  config.machineDir = dir_ / "machine";
  config.waveIn = dir_ / "bad.wav";
  try {
    Session session(config);
    ADD_FAILURE() << "the session started";
  } catch (const SessionError& e) {
    EXPECT_NE(std::string(e.what()).find("--wave-in"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("bad.wav"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace px::frontend
