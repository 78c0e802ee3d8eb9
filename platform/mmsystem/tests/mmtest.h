// Shared helpers for the multimedia tests: a recording window in its own task, files made by
// outside tools, and reading a WAV file's sample bytes.
#pragma once

#include "recorder.h"

#include "platform/hw/wavfile.h"
#include "platform/mmsystem/mci.h"
#include "platform/mmsystem/wave.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace px::testing {

class MultimediaTest : public UserTest {
 protected:
  // A window of the recording class with a message loop of its own.
  HWND startWindow() {
    registerRecorder();
    HWND w = 0;
    startLoop("mm", [&] { w = makeWindow(WS_POPUP, 0, 0, 10, 10); });
    runUntilIdle();
    return w;
  }

  // Runs a shell command (an outside tool); false when it failed.
  static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

  static std::vector<std::uint8_t> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static std::vector<std::uint8_t> wavData(const std::filesystem::path& path) {
    const hw::WavInfo info = hw::readWavInfo(path);
    const auto all = readAll(path);
    return {all.begin() + static_cast<long>(info.dataOffset),
            all.begin() + static_cast<long>(info.dataOffset + info.dataBytes)};
  }

  std::vector<Received> messagesIn(UINT first, UINT last) {
    std::vector<Received> out;
    for (const auto& r : received())
      if (r.message >= first && r.message <= last) out.push_back(r);
    return out;
  }
};

// MCI commands as the programs send them, and the notifications the window received.
class MciTest : public MultimediaTest {
 protected:
  static MCIERROR play(MCIDEVICEID id, DWORD flags, HWND w, DWORD from = 0, DWORD to = 0) {
    MCI_PLAY_PARMS p;
    p.dwCallback = w;
    p.dwFrom = from;
    p.dwTo = to;
    return mciSendCommand(id, MCI_PLAY, flags, reinterpret_cast<LPARAM>(&p));
  }
  static std::vector<WPARAM> notifications() {
    std::vector<WPARAM> out;
    for (const auto& r : only(MM_MCINOTIFY)) out.push_back(r.wParam);
    return out;
  }
};

inline PCMWAVEFORMAT pcmFormat(DWORD rate_hz, WORD channels, WORD bits) {
  PCMWAVEFORMAT f;
  f.wf.wFormatTag = WAVE_FORMAT_PCM;
  f.wf.nChannels = channels;
  f.wf.nSamplesPerSec = rate_hz;
  f.wf.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.wf.nAvgBytesPerSec = rate_hz * f.wf.nBlockAlign;
  f.wBitsPerSample = bits;
  return f;
}

}  // namespace px::testing
