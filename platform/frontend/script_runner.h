// Runs a parsed script against a session, line by line: each line acts, then the machine runs
// until idle. The run stops at the first line that fails.
#pragma once

#include "platform/frontend/script.h"
#include "platform/frontend/session.h"

#include <cstdint>
#include <functional>
#include <string>

namespace px::frontend {

struct RunResult {
  bool ok = true;
  std::string failure;     // "line 7: expect-window Foo: no top-level window of class Foo"
  bool sessionEnded = false;
};

class ScriptRunner {
 public:
  explicit ScriptRunner(Session& session) : session_(session) {}

  RunResult run(const Script& script);
  // One line; the reason it failed, or "".
  std::string execute(const ScriptCommand& command);

 private:
  std::string runInput(const ScriptCommand& command);
  std::string runMachine(const ScriptCommand& command);
  std::string runExpect(const ScriptCommand& command);
  std::string runModal(const ScriptCommand& command);
  std::string settle();
  // After a mousedown: runs until every program waits or the clock moves on (a program busy
  // while the button is held), so the next line comes while it is held.
  std::string settleHolding();
  std::string armStop(const std::string& args);

  Session& session_;
  std::uint64_t textMark_ = 0;   // expect-text looks at text entries after this sequence
  // Set by stop-at-pixel: the next settle runs only until this holds.
  std::function<bool()> stopAt_;
  std::string stopWhat_;
  // A mousedown without its mouseup yet: `advance` keeps the button held.
  bool buttonHeld_ = false;
};

}  // namespace px::frontend
