// Shared pieces of the engine tests: host-side file helpers and a machine with an engine.
#pragma once

#include "install/engine/install_engine.h"
#include "install/profile/tests/profile_test_files.h"

#include "platform/core/failures.h"
#include "platform/kernel/drives.h"
#include "platform/testing/fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace install::engine::testing {

using install::testing::readText;
using install::testing::writeText;

// Lists every entry at any depth below folder whose name starts with "~INS", so a test can check
// that a copy left no temporary file behind; a folder that cannot be opened gives an empty list.
inline std::vector<std::string> temporaryFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    // rfind at position 0 matches only at the start, so this is a prefix test.
    if (name.rfind("~INS", 0) == 0) names.push_back(entry.path().string());
  }
  return names;
}

// Builds text of exactly size_bytes from a few repeated words, so it compresses well; the same
// seed always gives the same text.
inline std::string compressibleText(std::size_t size_bytes, unsigned seed) {
  static const char* const kWords[] = {"wave", "mixer", "volume", "line", "card", "MIDI", "\x84rger", "0x220"};
  std::string out;
  unsigned state = seed;
  while (out.size() < size_bytes) {
    state = state * 1103515245u + 12345u;
    out += kWords[(state >> 16) % std::size(kWords)];
    // Roughly one join in nine is a line break and the rest are spaces.
    out += ((state >> 8) % 9) == 0 ? "\r\n" : " ";
  }
  // The last word may run past size_bytes, so the string is cut back.
  out.resize(size_bytes);
  return out;
}

// Each byte is the top eight bits of the state after a linear congruential step, so the bytes look
// random yet repeat for a given seed.
inline std::string randomBytes(std::size_t size_bytes, unsigned seed) {
  std::string out(size_bytes, '\0');
  unsigned state = seed;
  for (char& c : out) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return out;
}

inline int runIn(const std::filesystem::path& directory, const std::string& command) {
  // The directory is wrapped in single quotes so that spaces in it survive the shell, and all
  // output is discarded.
  const std::string line = "cd '" + directory.string() + "' && " + command + " >/dev/null 2>&1";
  return std::system(line.c_str());
}

// The ways the uninstall log C:\TARVO\TARVO.LOG refuses a record: `spoil` before the writes,
// `mend` after them.
struct LogRefusal {
  const char* name;
  std::function<void()> spoil;
  std::function<void()> mend;
};

// Each spoil makes the log refuse writes, either by making it read-only or by cutting every
// partial write short, and the matching mend undoes it.
inline std::vector<LogRefusal> logRefusals() {
  return {
      {"a read-only log", [] { ASSERT_TRUE(px::setFileReadOnly("C:\\TARVO\\TARVO.LOG", true)); },
       [] { px::setFileReadOnly("C:\\TARVO\\TARVO.LOG", false); }},
      {"each write cut in half", [] { px::failures().arm("kernel.file.write.part", px::FailureRule::always()); },
       [] { px::failures().disarm("kernel.file.write.part"); }},
  };
}

class EngineTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    engine = std::make_unique<InstallEngine>(reader, "A:\\INSTALL.INI", "A:\\");
  }
  // The engine is dropped before the machine's own teardown runs.
  void TearDown() override {
    engine.reset();
    MachineTest::TearDown();
  }
  profile::ProfileReader reader;
  std::unique_ptr<InstallEngine> engine;
};

}  // namespace install::engine::testing
