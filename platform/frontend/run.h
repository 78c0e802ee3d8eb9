// What one pxrun run does, shared by the headless and the SDL2 front ends: start the program,
// run the script (or run until idle), take the screenshot, end the session.
#pragma once

#include "platform/frontend/options.h"
#include "platform/frontend/script.h"
#include "platform/frontend/session.h"

#include <optional>
#include <string>
#include <vector>

namespace px::frontend {

enum ExitCode : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

struct RunPlan {
  std::string program;                 // empty: none (a script starts what it needs)
  std::vector<std::string> args;       // as the shell passed them, each one argument
  std::optional<Script> script;
  std::optional<std::filesystem::path> screenshot;
  // Said on stderr when the program, run headless without a script, stops at its first wait
  // for input (not for a DOS program on a terminal, which does wait for keys); "" for none.
  std::string headlessNote;
};

// The whole of pxrun: `args` are the words after the executable's name.
int pxrunMain(const std::vector<std::string>& args);

// How a headless run shows a message box on stderr: a line naming its caption, then each
// line of its text indented.
std::string messageBoxLines(const std::string& caption, const std::string& text);
// One line for each program of the session that ended by an exception (its name and text).
std::vector<std::string> taskFailures();
// Starts the plan's program, each host path in its arguments that is on a drive of the machine
// given as its DOS path; the notes on its arguments go to stderr. "" or why it did not start.
std::string startPlannedProgram(Session& session, const RunPlan& plan);
// Runs the script, or until idle without one; then writes the screenshot. The exit code;
// failures are written to stderr.
int runPlan(Session& session, const RunPlan& plan);
// The screen as PNG; false, said on stderr, when the file cannot be written.
bool writeScreenshot(const std::filesystem::path& file);
// Asks the programs to end (WM_QUERYENDSESSION/WM_ENDSESSION) unless they already did.
void endSession(Session& session);

}  // namespace px::frontend
