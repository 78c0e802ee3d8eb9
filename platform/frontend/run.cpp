/*
 * Carries one pxrun invocation from its words to an exit code. pxrunMain parses the options,
 * registers the suite's and the outside programs, answers --help or an output clash, and builds a
 * RunPlan (loading and checking any script) before a session exists. runSession opens an SDL
 * window when allowed and a display is present, otherwise it runs headless; it then builds the
 * Session, starts the planned program and hands control to the window's loop or to runPlan.
 * runPlan runs the script or runs until idle, writes the screenshot and ends the session. Problems
 * with the request give kExitUsage, failures during the run kExitFailed, and tasks ended by an
 * exception turn any code into kExitFailed.
 */
#include "platform/frontend/run.h"

#include "platform/frontend/argument_notes.h"
#include "platform/core/hostfile.h"
#include "platform/core/textlines.h"
#include "platform/dos/session.h"
#include "platform/frontend/dos_terminal.h"
#include "platform/frontend/file_clashes.h"
#include "platform/frontend/programs.h"
#include "platform/frontend/script_runner.h"
#include "platform/frontend/sdl_frontend.h"
#include "platform/gdi/screen.h"
#include "platform/outside/outside.h"
#include "platform/user/scripting.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <unistd.h>

namespace px::frontend {

namespace {

// Why the script cannot be read, once reading it failed.
std::string unreadableReason(const std::filesystem::path& file) {
  // The error_code overload turns a failing status into the reason text instead of a throw; the
  // checks then narrow down from a missing file to a folder, a non-regular file and read
  // permission, and only when all pass is the failure put down to the read itself.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec) return ec.message();
  if (!std::filesystem::exists(status)) return "no such file";
  if (std::filesystem::is_directory(status)) return "it is a folder";
  if (!std::filesystem::is_regular_file(status)) return "it is not a file";
  // access with R_OK tests read permission, and errno then holds why, so for example a denied read
  // prints strerror's text for EACCES.
  if (access(file.c_str(), R_OK) != 0) return std::strerror(errno);
  return "a read failed";
}

// Reads and parses the script; every bad line goes to stderr. A script that runs nothing is a
// mistake too: it would pass having done nothing.
std::optional<Script> loadScript(const std::filesystem::path& file) {
  const std::optional<std::string> text = readHostFile(file);
  if (!text) {
    std::cerr << "pxrun: cannot read the script " << file.string() << ": " << unreadableReason(file) << '\n';
    return std::nullopt;
  }
  // Every bad line is printed, not just the first, so one run shows them all.
  Script script = parseScript(*text);
  for (const ScriptError& e : script.errors)
    std::cerr << "pxrun: " << file.string() << ": " << describeLine(e.line, e.source, e.message) << '\n';
  // A script with any bad line is refused whole, before anything is started.
  if (!script.ok()) return std::nullopt;
  if (script.commands.empty()) {
    std::cerr << "pxrun: the script " << file.string()
              << " is empty: it has no command line, only blank or comment lines if any\n";
    return std::nullopt;
  }
  return script;
}

std::optional<RunPlan> makePlan(const Options& options) {
  RunPlan plan;
  plan.program = options.program;
  plan.args = options.args;
  plan.screenshot = options.screenshot;
  // With a script and no program, the plan starts nothing and the script's start lines do; with
  // neither, defaultProgram is used so a bare pxrun still runs something.
  if (options.script) {
    plan.script = loadScript(*options.script);
    if (!plan.script) return std::nullopt;
  } else if (plan.program.empty()) {
    plan.program = defaultProgram();
  }
  return plan;
}

SessionConfig sessionConfig(const Options& options, bool withWindow) {
  SessionConfig config;
  // PX_MACHINE is passed as a null pointer when it is unset; machineDirectory weighs it against
  // the options.
  config.machineDir = machineDirectory(options, std::getenv("PX_MACHINE"));
  config.clock = clockModeFor(options, withWindow);
  config.log = options.log;
  config.waveOut = options.waveOut;
  config.waveIn = options.waveIn;
  config.cd = options.cd;
  config.cdOut = options.cdOut;
  // Host audio is on only when there is a window.
  config.hostAudio = withWindow;
  config.windowsVersion = options.windowsVersion;
  config.drives = options.drives;
  config.idleLimit = options.idleLimit.value_or(kDefaultIdleLimit);
  return config;
}

// Without a window nobody sees a message box: each one is printed as it opens.
void printMessageBoxes() {
  // Installed only for headless runs (see runSession); other modal kinds are ignored.
  user::scripting::setShownObserver([](const user::scripting::ModalUi& ui) {
    if (ui.kind == user::scripting::ModalKind::MessageBox) std::cerr << messageBoxLines(ui.name, ui.text);
  });
}

// A program that ended by an exception fails the run: its text goes to stderr.
int withTaskFailures(int code) {
  // Each failure sets kExitFailed, whatever code the run itself returned.
  for (const std::string& failure : taskFailures()) {
    std::cerr << "pxrun: " << failure << '\n';
    code = kExitFailed;
  }
  return code;
}

int runSession(const Options& options, const RunPlan& plan) {
  std::unique_ptr<SdlFrontend> window;
  // If opening the window fails, the reason is printed and the run goes on headless instead of
  // stopping.
  if (!options.headless && SdlFrontend::displayPresent()) {
    std::string why;
    window = SdlFrontend::open(why);
    if (!window) std::cerr << "pxrun: no window (" << why << "), running headless\n";
  }
  // A copy, so the note can be added without changing the caller's plan.
  RunPlan run = plan;
  // The note is only for a bare headless run: with a script or a screenshot there is a result to
  // wait for.
  if (!window && !plan.script && !plan.screenshot)
    run.headlessNote = std::string("pxrun: running headless (") + (options.headless ? "--headless" : "no display") +
                       "): the program runs until it waits for input, then the session ends. " +
                       (options.headless ? "Without --headless it opens a window when there is a display. "
                                         : "A window needs a display: run pxrun in a graphical desktop session "
                                           "(DISPLAY or WAYLAND_DISPLAY set). ") +
                       "--screenshot FILE.png saves a picture of the screen; --script FILE drives the program "
                       "(see --help).\n";
  // Built after the window decision because the clock mode and host audio depend on whether there
  // is a window.
  Session session(sessionConfig(options, window != nullptr));
  // A program that never hands control back cannot be stopped: the run ends with it.
  session.watchForStuckPrograms([](const std::string& report) {
    std::cerr << "pxrun: " << report << std::endl;
    // std::_Exit ends the process at once, running no destructors or atexit handlers; std::endl
    // flushes the report before that.
    std::_Exit(kExitFailed);
  });
  if (!window) printMessageBoxes();
  // A program that fails to start is a usage error, not a failed run.
  if (auto why = startPlannedProgram(session, run); !why.empty()) {
    std::cerr << "pxrun: " << why << '\n';
    return kExitUsage;
  }
  // Task failures are checked after either path, the window's loop or runPlan.
  return withTaskFailures(window ? window->run(session, run) : runPlan(session, run));
}

}  // namespace

std::string messageBoxLines(const std::string& caption, const std::string& text) {
  std::string lines = "pxrun: message box \"" + caption + "\":\n";
  // For caption "Note" and text "a\r\nb" this gives three lines: the caption line, "  a" and "
  // b".
  for (const std::string_view line : text::lineTexts(text)) lines += "  " + std::string(line) + "\n";
  return lines;
}

std::vector<std::string> taskFailures() {
  std::vector<std::string> failures;
  // Killed tasks are left out: their failure text does not fail the run.
  for (const Task* t : scheduler().tasks())
    if (!t->failure.empty() && !t->killed) failures.push_back(t->name + " ended by an exception: " + t->failure);
  return failures;
}

std::string startPlannedProgram(Session& session, const RunPlan& plan) {
  if (plan.program.empty()) return "";
  const ProgramArguments arguments = programArguments(plan.args, session.config().machineDir);
  for (const std::string& note : arguments.notes) std::cerr << "pxrun: note: " << note << '\n';
  const UINT result = session.start(plan.program, arguments.commandLine);
  // As with WinExec, a result of 32 or below is an error code, which startFailure turns into the
  // message.
  return result > 32 ? "" : startFailure(plan.program, result);
}

int runPlan(Session& session, const RunPlan& plan) {
  int code = kExitOk;
  if (plan.script) {
    ScriptRunner runner(session);
    const RunResult result = runner.run(*plan.script);
    if (!result.ok) {
      std::cerr << "pxrun: " << result.failure << '\n';
      code = kExitFailed;
    }
  } else {
    bool idle = session.runUntilIdle();
    // A DOS program still running once the machine is idle continues on an attached terminal,
    // which does wait for keys, so the headless note is skipped for it.
    const bool onTerminal = idle && dos::dosProgramRunning() && terminalAttached();
    if (!onTerminal) std::cerr << plan.headlessNote;
    if (onTerminal) idle = runDosOnTerminal(session);
    if (!idle) {
      std::cerr << "pxrun: " << session.neverIdleReason() << '\n';
      code = kExitFailed;
    }
  }
  // The screenshot is taken even after a failed script or idle run, and before endSession, so it
  // shows the screen as the run left it.
  if (plan.screenshot && !writeScreenshot(*plan.screenshot)) code = kExitFailed;
  endSession(session);
  return code;
}

bool writeScreenshot(const std::filesystem::path& file) {
  if (gdi::writeScreenPng(file)) return true;
  std::cerr << "pxrun: --screenshot: cannot write " << file.string() << '\n';
  return false;
}

void endSession(Session& session) {
  // Programs that never went idle would not answer either: they end with the machine.
  const bool stuck = !session.neverIdleReason().empty();
  // Only NotAsked and Refused ask again; in other states the programs were already asked. The log
  // is flushed in every case.
  if (!stuck && (session.endState() == EndSessionState::NotAsked || session.endState() == EndSessionState::Refused))
    session.requestEnd();
  session.flushLog();
}

int pxrunMain(const std::vector<std::string>& args) {
  const ParsedOptions parsed = parseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "pxrun: " << parsed.error << '\n';
    return kExitUsage;
  }
  // Registration comes before --help because the usage text lists the registered programs.
  registerPrograms();
  // The programs outside the suite that its programs start: the host, the mixer, the task list.
  outside::registerOutsidePrograms();
  if (parsed.options.help) {
    std::cout << usageText(programList());
    return kExitOk;
  }
  // Checked before the plan, so a clash is reported without reading the script.
  if (const std::string clash = outputClash(parsed.options); !clash.empty()) {
    std::cerr << "pxrun: " << clash << '\n';
    return kExitUsage;
  }
  const auto plan = makePlan(parsed.options);
  if (!plan) return kExitUsage;
  // Only SessionError is turned into an exit code here; other exceptions leave pxrunMain.
  try {
    return runSession(parsed.options, *plan);
  } catch (const SessionError& e) {
    std::cerr << "pxrun: " << e.what() << '\n';
    return kExitUsage;
  }
}

}  // namespace px::frontend
