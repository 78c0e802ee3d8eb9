// The card's script commands on a session: what a line does, and the reason a bad line gives.
#include "platform/frontend/card_commands.h"

#include "platform/frontend/programs.h"
#include "platform/frontend/script.h"
#include "platform/frontend/script_runner.h"
#include "platform/frontend/session.h"
#include "platform/vmm/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

namespace px::frontend {
namespace {

namespace fs = std::filesystem;

// Each test gets its own machine folder under the system temp folder, with a random number in its
// name so separate runs do not share one. It also gets a session on that folder and a script
// runner on that session.
class CardCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerPrograms();
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("pxcard-" + std::to_string(rd()));
    SessionConfig config;
    config.machineDir = dir_ / "machine";
    session_ = std::make_unique<Session>(config);
    // The runner is made from `*session_`, so TearDown resets the runner first and the session
    // after it.
    runner_ = std::make_unique<ScriptRunner>(*session_);
  }
  void TearDown() override {
    runner_.reset();
    session_.reset();
    std::error_code ec;
    // The error_code overload means a folder that cannot be removed does not throw out of
    // TearDown.
    fs::remove_all(dir_, ec);
  }
  std::string run(const std::string& line) {
    const LineResult r = parseScriptLine(line, 1);
    if (!r.isCommand) return "parse: " + r.error;
    return runner_->execute(r.command);
  }

  fs::path dir_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<ScriptRunner> runner_;
};

// The lines run in order on one session, and each depends on those before it. "vm GAME" succeeds
// once and then says "exists already". "in GAME 22E" fails at the start, before the VM exists, and
// again at the end, after end-vm has removed it.
TEST_F(CardCommandsTest, LinesActOrSayWhyNot) {
  const std::pair<const char*, const char*> lines[] = {
      {"in GAME 22E", "no VM called GAME"},
      {"boot-drivers", ""},
      {"vm GAME", ""},
      {"vm GAME", "exists already"},
      {"vm SYS", "exists already"},
      {"in GAME", "needs NAME PORT [EXPECTED]"},
      {"in GAME 10000", "bad port 10000"},
      {"out GAME 388", "needs NAME PORT VALUE"},
      {"out GAME 388 100", "bad byte 100"},
      {"in SYS 533", ""},
      {"in SYS 533 12", "read "},
      {"api SYS nosuch 3.2", "no device nosuch"},
      {"api SYS wavecard 32", "bad function 32"},
      {"api SYS wavecard 3.2 QX=1", "bad register setting QX=1"},
      {"api SYS wavecard 3.0 -> AX=400 nocarry", ""},
      {"api SYS wavecard 3.0 -> AX=401", "AX is 400, expected 401"},
      {"api SYS wavecard 3.0 -> carry", "the carry flag is clear"},
      {"api SYS wavecard 3.2 EAX=0x12340530 BX=1 -> AX=0", ""},
      {"mem SYS 2000:0 0102", ""},
      {"expect-mem SYS 2000:0 0102", ""},
      {"expect-mem SYS 2000:1 03", "byte 0 is 2, expected 3"},
      {"mem SYS FFFF:FFFF 00", "outside the VM's memory"},
      {"mem SYS 2000:0 012", "bad bytes 012"},
      {"config wavecard reboot", "unknown configuration call reboot"},
      {"config nosuch stop", "no device node of nosuch"},
      {"end-vm SYS", "no DOS VM called SYS"},
      {"end-app GAME", ""},
      {"end-vm GAME", ""},
      {"in GAME 22E", "no VM called GAME"},
      {"config wavecard stop", ""},
  };
  for (const auto& [line, reason] : lines) {
    SCOPED_TRACE(line);
    const std::string why = run(line);
    // An empty reason means the line must succeed. Otherwise the reason only needs to appear
    // somewhere in the message.
    if (std::string(reason).empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
  }
}

// For each model, card-chip refuses an unknown model, takes a known one before boot-drivers and
// refuses one after. Wavecard function 3.1 then fills the record at ES:BX = 2000:0. For 82C924 the
// bytes at 2000:B6 must read E5 then 24.
TEST_F(CardCommandsTest, ScriptsChooseTheChipTheDriversFind) {
  struct Row {
    const char* model;
    const char* chipId;   // the instance record's chip id byte (offset 0xB7)
    const char* unlock;   // and its unlock value (0xB6)
  };
  for (const Row& row : {Row{"82C924", "24", "E5"}, Row{"82C929", "29", "E3"}}) {
    SCOPED_TRACE(row.model);
    // A fresh machine for each row, since card-chip is refused once the drivers are booted.
    TearDown();
    SetUp();
    EXPECT_NE(run("card-chip 82C930").find("no chip model 82C930"), std::string::npos);
    EXPECT_EQ(run(std::string("card-chip ") + row.model), "");
    EXPECT_EQ(run("boot-drivers"), "");
    EXPECT_NE(run("card-chip 82C929").find("in the machine already"), std::string::npos);
    // Writes B8 00 00 00 at 2000:0, the buffer the next call's ES:BX points at.
    EXPECT_EQ(run("mem SYS 2000:0 B8000000"), "");
    EXPECT_EQ(run("api SYS wavecard 3.1 AX=0 ES=2000 BX=0 -> AX=1 nocarry"), "");
    EXPECT_EQ(run(std::string("expect-mem SYS 2000:B6 ") + row.unlock + row.chipId), "");
  }
}

}  // namespace
}  // namespace px::frontend
