// A machine with a small recorder-like program whose task runs each test's body against a
// fresh wave buffer store, and helpers to look at the boxes the store showed.
#pragma once

#include "platform/common/common.h"
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/winuser.h"
#include "wavedeck/program.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/strings.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace wavedeck::testing {

// One box the store showed: where, and which text.
struct Box {
  long long place = 0;
  long long detail = 0;
  long long text = 0;
  bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "{place " << box.place << ", detail " << box.detail << ", text " << box.text << "}";
}

inline PCMWAVEFORMAT pcmFormat(WORD channels, DWORD rate, WORD bits) {
  PCMWAVEFORMAT format;
  format.wf.wFormatTag = 1;
  format.wf.nChannels = channels;
  format.wf.nSamplesPerSec = rate;
  format.wf.nBlockAlign = static_cast<WORD>(channels * ((bits + 7) / 8));
  format.wf.nAvgBytesPerSec = rate * format.wf.nBlockAlign;
  format.wBitsPerSample = bits;
  return format;
}

// Bytes that differ from frame to frame and from run to run of a pattern seed.
inline std::vector<BYTE> patternBytes(std::size_t count, unsigned seed) {
  std::vector<BYTE> bytes(count);
  std::uint32_t state = seed * 2654435761u + 12345u;
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<BYTE>(state >> 24);
  }
  return bytes;
}

class StoreTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    px::common::registerCommonLibrary();
    auto strings = std::make_shared<px::ResourceTable>();
    addRecorderStrings(*strings);
    px::ModuleDescription program;
    program.name = "STORETST";
    program.fileName = "STORETST.EXE";
    program.resources = strings;
    program.imports = {std::string(px::common::kModuleName)};
    program.winMain = [](HINSTANCE instance, HINSTANCE, LPSTR, int) {
      wavedeck::program().instance = instance;
      if (body()) body()();
      return 0;
    };
    px::registerModule(program);
    px::installModuleFiles();
    // Every box of the store is answered OK; the test looks at the log.
    script_.answerBox("PX-4100 Recorder", IDOK, -1);
  }
  void TearDown() override {
    body() = nullptr;
    MachineTest::TearDown();
  }

  // Runs `test` in the program's task with a fresh store, freed afterwards.
  void inStore(std::function<void()> test) {
    body() = [test = std::move(test)] {
      ASSERT_EQ(InitWaveStore(), 1);
      test();
      FreeWaveStore();
    };
    ASSERT_NE(px::startProgram("STORETST"), 0);
    runUntilIdle();
  }

  std::vector<Box> boxes() {
    std::vector<Box> shown;
    for (const auto& entry : log().ofKind("common.box")) {
      EXPECT_EQ(entry.number("caption"), 1001);
      EXPECT_EQ(entry.number("area"), 6030);
      EXPECT_EQ(entry.number("style"), 48);
      EXPECT_EQ(entry.number("text2"), 0);
      shown.push_back({entry.number("place"), entry.number("detail"), entry.number("text")});
    }
    return shown;
  }
  std::size_t boxCount() { return log().count("common.box"); }
  void forgetBoxes() { log().clear(); }

  // A save over C:\SND\OLD.WAV (holding `old`) with each of its writes in turn landing in
  // part and failing: `save` makes its buffer, saves to the path it is given and frees the
  // buffer, answering the save's result; its writes are counted on a save to a new file first.
  // `check` runs after each failing save.
  void eachWriteLandingInPart(const std::vector<BYTE>& old, const std::function<BOOL(LPCSTR path)>& save,
                              const std::function<void()>& check) {
    std::uint64_t writes = 0;
    writeHostFile("C/SND/OLD.WAV", old);
    inStore([&] {
      px::failures().arm("kernel.file.write.part", px::FailureRule{});
      EXPECT_EQ(save("C:\\SND\\NEW.WAV"), 1);
      writes = px::failures().calls("kernel.file.write.part");
    });
    std::filesystem::remove(hostPath("C/SND/NEW.WAV"));
    ASSERT_GE(writes, 3u);
    for (std::uint64_t n = 1; n <= writes; ++n) {
      SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes));
      writeHostFile("C/SND/OLD.WAV", old);
      forgetBoxes();
      inStore([&] {
        px::failures().arm("kernel.file.write.part", px::FailureRule::nth(n));
        EXPECT_EQ(save("C:\\SND\\OLD.WAV"), 0);
        px::failures().clear();
      });
      EXPECT_EQ(readHostFile("C/SND/OLD.WAV"), old);
      EXPECT_EQ(hostFolder("C/SND"), std::vector<std::string>{"OLD.WAV"});
      EXPECT_EQ(px::openFileCount(), 0u);
      check();
    }
  }

  // Host files of the machine's drives ("C/SND/A.WAV").
  void writeHostFile(const std::string& relative, const std::vector<BYTE>& bytes) {
    std::filesystem::create_directories(hostPath(relative).parent_path());
    std::ofstream out(hostPath(relative), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<BYTE> readHostFile(const std::string& relative) {
    std::ifstream in(hostPath(relative), std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool hostFileExists(const std::string& relative) { return std::filesystem::exists(hostPath(relative)); }
  // Names of the files in a host folder of the machine.
  std::vector<std::string> hostFolder(const std::string& relative) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(hostPath(relative))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  static std::function<void()>& body() {
    static std::function<void()> current;
    return current;
  }
  px::testing::ModalScript script_;
};

// --- Helpers for a test body running in the program's task ---

// A buffer of the given storage holding `bytes` (whole frames of `format`).
inline UINT makeBuffer(const PCMWAVEFORMAT& format, const std::vector<BYTE>& bytes, bool forceFile) {
  const auto frames = static_cast<DWORD>(bytes.size() / format.wf.nBlockAlign);
  const UINT index = CreateWaveBuffer(format, frames, forceFile ? TRUE : FALSE);
  if (index == 0) return 0;
  if (frames > 0 && (!OpenWaveBuffer(index) || !WriteFramesAt(index, 0, frames, bytes.data()) || !CloseWaveBuffer(index))) {
    return 0;
  }
  return index;
}

// Every frame of a buffer (opened and closed here).
inline std::vector<BYTE> bufferBytes(UINT index) {
  const PCMWAVEFORMAT format = WaveBufferFormat(index);
  std::vector<BYTE> bytes(static_cast<std::size_t>(FrameBytes(format, WaveBufferFrames(index))));
  if (!OpenWaveBuffer(index)) return {};
  const BOOL read = ReadFramesAt(index, 0, WaveBufferFrames(index), bytes.data());
  CloseWaveBuffer(index);
  return read ? bytes : std::vector<BYTE>{};
}

}  // namespace wavedeck::testing
