/*
 * Builds a run's machine from the session configuration and gives the front ends the loop
 * primitives that drive its scheduler. The constructor makes the machine folder absolute, creates
 * it and takes its lock, then resets the machine and sets up the log, the drives and the
 * endpoints, throwing SessionError when a step fails. Each run of the programs goes through a
 * RunTimer, which bounds it by the idle limit on the host's steady clock and arms the stuck watch.
 * runUntilIdle and runUntil record in neverIdle_ which tasks were still ready when they gave up.
 * advance and advanceHolding move the clock, going from event to event on a manual clock, or
 * waiting through the pump or a sleep in real time.
 */
#include "platform/frontend/session.h"

#include "platform/frontend/card_commands.h"
#include "platform/frontend/text_surface.h"

#include "platform/core/eventlog.h"
#include "platform/core/scheduler.h"
#include "platform/frontend/sdl_audio.h"
#include "platform/frontend/stuck_watch.h"
#include "platform/frontend/wave_endpoints.h"
#include "platform/hw/cdrom.h"
#include "platform/kernel/dospath.h"
#include "platform/hw/wavfile.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <iostream>
#include <thread>

namespace px::frontend {

namespace {

// How long after the idle limit a task that never hands the baton back is reported stuck.
constexpr std::chrono::seconds kStuckGrace{1};

// The mapped drive a script names ("A" or "A:"), upper case; nullptr for anything else.
Drive* scriptDrive(const std::string& drive) {
  // Only "A" or "A:" pass; "" and "AB" give nullptr, and for "" the first character is never read.
  const bool letterOnly = drive.size() == 1 || (drive.size() == 2 && drive[1] == ':');
  return letterOnly ? findDrive(drive[0]) : nullptr;
}

// The folders a --drive names: the disk in the drive at start, then a disk set's later disks.
std::vector<std::filesystem::path> disksOf(const DriveMapping& drive) {
  // The start folder comes first, so mapExtraDrives can map front() as the disk in the drive at
  // start.
  std::vector<std::filesystem::path> disks{drive.folder};
  disks.insert(disks.end(), drive.nextDisks.begin(), drive.nextDisks.end());
  return disks;
}

std::filesystem::path absolutePath(const std::filesystem::path& p) {
  std::error_code ec;
  auto a = std::filesystem::absolute(p, ec);
  // The error_code overload never throws; when it fails, the path comes back as given, relative or
  // not.
  return ec ? p : a;
}

void requireWritableFolder(const std::filesystem::path& file, const std::string& option) {
  const auto folder = absolutePath(file).parent_path();
  // Only the parent folder's existence is checked; for a bare "out.wav" that folder is the current
  // working directory.
  if (!std::filesystem::is_directory(folder))
    throw SessionError(option + " " + file.string() + ": the folder " + folder.string() + " does not exist");
}

void makeMachineDirectory(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // An existing directory is no error, so later runs reuse the folder.
  if (ec || !std::filesystem::is_directory(dir))
    throw SessionError("cannot make the machine directory " + dir.string() + ": " + ec.message());
}

}  // namespace

std::string noSoundDeviceNote(const std::string& why, const SessionConfig& config) {
  // An empty reason means there is a device, so there is no line to print.
  if (why.empty()) return "";
  // Each endpoint reads "goes to FILE" when its option named a file, otherwise the silence text
  // that names the option.
  const auto place = [](const std::optional<std::filesystem::path>& file, const std::string& given,
                        const std::string& otherwise) { return file ? given + file->string() : otherwise; };
  return "no sound device (" + why + "): " +
         place(config.waveOut, "the wave output goes to ", "the wave output is silent (--wave-out FILE.wav captures it)") +
         "; " + place(config.cdOut, "the CD audio goes to ", "the CD audio is silent (--cd-out FILE.wav captures it)") +
         "; " +
         place(config.waveIn, "recording reads ",
               "recording hears silence (--wave-in FILE.wav gives the programs sound to record)");
}

std::string noSynthesiserNote(const std::string& why) {
  return "no MIDI synthesiser (" + why +
         "): MIDI songs play as silence; to hear them install FluidSynth 2 and a General MIDI bank in "
         "/usr/share/sounds/sf2 (Debian: apt install libfluidsynth3 timgm6mb-soundfont)";
}

Session::Session(const SessionConfig& config) : config_(config) {
  // Made absolute before the lock and the machine see it, so a later change of working directory
  // does not move it.
  config_.machineDir = absolutePath(config_.machineDir);
  makeMachineDirectory(config_.machineDir);
  try {
    lock_.emplace(config_.machineDir);
  } catch (const MachineInUse& e) {
    // Rethrown as SessionError so callers catch one type; lock_ is the first member, so it is
    // destroyed last.
    throw SessionError(e.what());
  }
  MachineConfig machineConfig;
  machineConfig.directory = config_.machineDir;
  machineConfig.clock = config_.clock;
  if (config_.windowsVersion) machineConfig.windowsVersion = *config_.windowsVersion;
  machineConfig.keepWaveCaptures = false;
  // The steps below map drives and connect devices on the machine this reset sets up, so the reset
  // comes first.
  machine().reset(machineConfig);
  openLog();
  setupMachineDrives();
  mapExtraDrives();
  installModuleFiles();
  connectEndpoints();
  showShellMessagesAsBoxes();
}

Session::~Session() {
  // The stuck watch is destroyed before the machine shuts down, and the log is flushed last so
  // entries from the shutdown reach the file.
  stuckWatch_.reset();
  machine().shutdown();
  flushLog();
}

void Session::openLog() {
  eventLog().keepNewest(kSessionLogWindow);
  if (config_.log) {
    // trunc starts each run's file empty; binary writes the '\n' line ends unchanged.
    logFile_.open(*config_.log, std::ios::binary | std::ios::trunc);
    if (!logFile_) throw SessionError("--log " + config_.log->string() + ": cannot write the file");
  }
  // Runs for every entry: the line is written only when --log opened a file, and the synthesiser
  // check runs either way.
  eventLog().setSink([this](const LogEntry& entry) {
    if (logFile_.is_open()) writeLogLine(entry);
    tellMissingSynthesiser(entry);
  });
}

// One JSON line an entry, made in a buffer kept from line to line.
void Session::writeLogLine(const LogEntry& entry) {
  // clear() keeps the buffer's capacity, so steady logging does not allocate for each entry.
  logLine_.clear();
  entry.appendJson(logLine_);
  logLine_ += '\n';
  logFile_.write(logLine_.data(), static_cast<std::streamsize>(logLine_.size()));
}

// The first song that plays silent for want of a synthesiser on the host says so, once.
void Session::tellMissingSynthesiser(const LogEntry& entry) {
  // The flag is tested first, so after the one report every other entry costs a single check.
  if (toldNoSynthesiser_ || entry.kind != "midi" || entry["synthesiser"] != "missing") return;
  toldNoSynthesiser_ = true;
  std::cerr << "pxrun: " << noSynthesiserNote(entry["reason"]) << '\n';
}

void Session::flushLog() {
  if (logFile_.is_open()) logFile_.flush();
}

void Session::connectEndpoints() {
  std::vector<std::string> warnings;
  if (config_.waveOut) {
    // The folder is checked before anything is connected, so a bad --wave-out path throws with
    // nothing half set up.
    requireWritableFolder(*config_.waveOut, "--wave-out");
    warnings.push_back(connectWaveOutFile(absolutePath(*config_.waveOut)));
  }
  if (config_.waveIn) warnings.push_back(connectWaveInFile(absolutePath(*config_.waveIn)));
  if (config_.cd) {
    try {
      hw::cdromDrive().insert(absolutePath(*config_.cd));
    } catch (const std::exception& e) {
      throw SessionError("--cd " + config_.cd->string() + ": " + e.what());
    }
  }
  // The file sink set here stays: connectHostAudio returns before the CD step when --cd-out is
  // given.
  if (config_.cdOut) {
    requireWritableFolder(*config_.cdOut, "--cd-out");
    try {
      cdSink_ = std::make_unique<hw::WavFileSink>(absolutePath(*config_.cdOut));
    } catch (const std::exception& e) {
      throw SessionError("--cd-out " + config_.cdOut->string() + ": " + e.what());
    }
    // The session owns the sink through cdSink_; the drive is handed only the raw pointer.
    hw::cdromDrive().setSink(cdSink_.get());
  }
  if (config_.hostAudio) connectHostAudio(warnings);
  // Warnings are printed only after every endpoint is tried; the empty strings from connections
  // that worked are skipped.
  for (const auto& w : warnings)
    if (!w.empty()) std::cerr << "pxrun: " << w << '\n';
}

void Session::connectHostAudio(std::vector<std::string>& warnings) {
  // Without a device to play on, nothing of the host's audio is used: silence out and in.
  if (const std::string why = hostPlaybackRefusal(); !why.empty()) {
    warnings.push_back(noSoundDeviceNote(why, config_));
    return;
  }
  // For each direction a named file wins over the host device: --wave-in keeps the file as input,
  // and --wave-out keeps the file as output.
  if (!config_.waveIn) warnings.push_back(connectHostAudioIn());
  if (!config_.waveOut) warnings.push_back(connectHostAudioOut());
  if (config_.cdOut) return;
  try {
    // A failing host CD sink only leaves the CD silent with a warning, unlike a failing --cd-out
    // file, which throws.
    cdSink_ = std::make_unique<SdlAudioSink>();
    hw::cdromDrive().setSink(cdSink_.get());
  } catch (const hw::EndpointError& e) {
    warnings.push_back(std::string(e.what()) + "; CD audio is silent");
  }
}

void Session::mapExtraDrives() {
  for (const DriveMapping& drive : config_.drives) {
    DiskSet set{drive.letter, {}, 0};
    for (const auto& disk : disksOf(drive)) {
      set.disks.push_back(absolutePath(disk));
      // Every disk folder, later ones included, must exist at start, so a bad later disk fails
      // setup rather than a swap.
      if (!std::filesystem::is_directory(set.disks.back()))
        throw SessionError(std::string("--drive ") + drive.letter + "=" + disk.string() + ": no such folder");
    }
    // Only A and B are mapped as removable, and changeDisk accepts only removable drives, so
    // "change-disk D" on a --drive D mapping is refused.
    mapDrive(drive.letter, set.disks.front(), drive.letter <= 'B' ? DRIVE_REMOVABLE : DRIVE_REMOTE);
    // A drive with a single folder keeps no DiskSet, so only drives with several disks take part
    // in swaps.
    if (set.disks.size() > 1) diskSets_.push_back(std::move(set));
  }
}

std::string Session::changeDisk(const std::string& drive, const std::filesystem::path& folder) {
  const Drive* d = scriptDrive(drive);
  if (d == nullptr || GetDriveType(d->letter - 'A') != DRIVE_REMOVABLE)
    return "change-disk: " + drive + " is not a removable drive";
  const char letter = d->letter;
  const auto host = absolutePath(folder);
  // A missing folder leaves the disk already in the drive mapped.
  if (!std::filesystem::is_directory(host)) return "change-disk: no folder " + folder.string();
  mapDrive(letter, host, DRIVE_REMOVABLE);
  return "";
}

std::string Session::setFreeSpace(const std::string& drive, std::uint64_t bytes) {
  const Drive* d = scriptDrive(drive);
  if (d == nullptr) return "drive-free: " + drive + " is not a drive";
  setDriveFreeSpace(d->letter, bytes);
  return "";
}

UINT Session::start(const std::string& program, const std::string& args) {
  // A program named by a DOS path starts in its own directory, as from a DOS prompt.
  if (program.size() > 2 && program[1] == ':') {
    setCurrentDrive(program[0]);
    const std::size_t last = program.find_last_of('\\');
    if (last != std::string::npos) changeDirectory(last <= 2 ? program.substr(0, 3) : program.substr(0, last));
  }
  std::string cmdLine = program;
  // A registered program module runs from its own file: directory "C:\DEMO" and file "DEMO.EXE"
  // give "C:\DEMO\DEMO.EXE"; library modules and unknown names pass to WinExec as given.
  if (const ModuleDescription* d = findModuleDescription(program); d && !d->isLibrary) {
    std::string dir = d->directory;
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    cmdLine = dir + d->fileName;
  }
  if (!args.empty()) cmdLine += " " + args;
  return WinExec(cmdLine.c_str(), SW_SHOWNORMAL);
}

Session::RunTimer::RunTimer(Session& session)
    : session_(session), deadline_(std::chrono::steady_clock::now() + session.config_.idleLimit) {
  // runStarted_ is the construction time, so advance's idle step can measure how far into this run
  // it is.
  session_.runStarted_ = deadline_ - session.config_.idleLimit;
  // The run looks at its deadline between task switches; a task that never switches is left to
  // the watch, a little later.
  if (session_.stuckWatch_) session_.stuckWatch_->arm(deadline_ + kStuckGrace);
}

Session::RunTimer::~RunTimer() {
  if (session_.stuckWatch_) session_.stuckWatch_->disarm();
}

bool Session::runUntilIdle() {
  const RunTimer timer(*this);
  // The clock is looked at after every switch: the idle limit alone decides, however many
  // switches fit into it on this host and however loaded the host is.
  bool idle = scheduler().runUntilIdle(1);
  while (!idle && !timer.expired()) idle = scheduler().runUntilIdle(1);
  // Cleared after the loop so that a run that went idle wipes an earlier reason; gaveUp writes a
  // new one.
  neverIdle_.clear();
  if (!idle) gaveUp();
  showDosConsole();
  return idle;
}

Session::StopResult Session::runUntil(const std::function<bool()>& reached) {
  const RunTimer timer(*this);
  neverIdle_.clear();
  while (!timer.expired()) {
    // Checked before each switch, so a goal that already holds returns without running anything.
    if (reached()) return StopResult::Reached;
    if (scheduler().runUntilIdle(1)) {
      showDosConsole();
      // The last switch may have met the goal just as every task went to wait, so it is checked
      // once more.
      return reached() ? StopResult::Reached : StopResult::EveryTaskWaits;
    }
  }
  showDosConsole();
  // A goal met on the very last switch before expiry still counts as Reached, with no never-idle
  // reason.
  if (reached()) return StopResult::Reached;
  gaveUp();
  return StopResult::NeverIdle;
}

void Session::gaveUp() {
  std::vector<std::string> seen;
  std::string names;
  for (const Task* t : scheduler().readyTasks()) {
    // Each name appears once, in readyTasks order: ready DEMO, DEMO, WAVEDECK give "DEMO,
    // WAVEDECK".
    if (std::find(seen.begin(), seen.end(), t->name) != seen.end()) continue;
    seen.push_back(t->name);
    names += (names.empty() ? "" : ", ") + t->name;
  }
  // With no task ready the message still reads sensibly.
  if (names.empty()) names = "a program";
  neverIdle_ = names + " did not go idle within " + idleLimitText() +
               " (a loop that does not wait for messages? --idle-limit SECONDS gives it longer)";
}

std::string Session::idleLimitText() const {
  const auto ms = config_.idleLimit.count();
  // 2000 ms gives "2 s"; 1500 ms gives "1500 ms".
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

void Session::watchForStuckPrograms(std::function<void(const std::string&)> onStuck) {
  stuckWatch_ = std::make_unique<StuckWatch>([this, onStuck = std::move(onStuck)](const std::string& task) {
    // activity_ is read when the report is made, so the report names whatever setActivity set
    // last.
    onStuck((activity_.empty() ? "" : activity_ + ": ") + task + " did not hand control back within " +
            idleLimitText() + " (a loop that never waits for messages? --idle-limit SECONDS gives it longer)");
  });
}

bool Session::advance(TimeMs ms) {
  Clock& c = clock();
  // The target is fixed once; every clock move below aims at it.
  const TimeMs target = c.now() + ms;
  // On a manual clock, a program that waits with nothing else to run may take the steps of
  // this loop itself, where its events switch no task (a timer, a block played). It hands
  // them back once half the idle limit has gone in the run, so that the run's watch is
  // re-armed in time.
  std::function<bool()> idleStep;
  if (config_.clock == ClockMode::Manual) {
    idleStep = [this, &c, target] {
      // Past half the idle limit since the run began, the step hands back, so the run finishes and
      // the next one re-arms the watch.
      if (std::chrono::steady_clock::now() - runStarted_ >= config_.idleLimit / 2) return false;
      showDosConsole();
      return c.stepQuietlyToward(target);
    };
  }
  const IdleStepScope steps(scheduler(), std::move(idleStep));
  for (;;) {
    // A task that never went idle ends the advance at once, with the clock where it got to.
    if (!runUntilIdle()) return false;
    const TimeMs now = c.now();
    if (now >= target) return true;
    const auto next = c.nextDue();
    if (config_.clock == ClockMode::Manual) {
      // Example: now 0, ms 100, events due at 30 and 250: the clock goes to 30 and the tasks run;
      // 250 lies past 100, so the loop breaks.
      if (!next || *next > target) break;
      c.advanceTo(*next);
    } else {
      // The wait ends at the next due time held inside [now, target]: a due time already passed
      // waits 0, and one beyond the target waits only until the target.
      const TimeMs until = next ? std::clamp<TimeMs>(*next, now, target) : target;
      waitRealTime(until - now);
    }
  }
  // Reached only through the manual branch's break: the clock jumps over the stretch with nothing
  // due to the target, and the tasks run there once more.
  c.advanceTo(target);
  return runUntilIdle();
}

bool Session::advanceHolding(TimeMs ms) {
  Clock& c = clock();
  const TimeMs target = c.now() + ms;
  for (;;) {
    const StopResult result = runUntil([&c, target] { return c.now() >= target; });
    if (result == StopResult::NeverIdle) return false;
    if (result == StopResult::Reached) return true;
    // Every program waits: on to the next due event, or to the time itself, where what it
    // wakes runs until all wait again or the clock moves past.
    const auto next = c.nextDue();
    // Example: target 100 with an event due at 40 moves to 40; with nothing due before 100 it goes
    // straight to 100.
    const TimeMs until = next ? std::min(*next, target) : target;
    if (config_.clock == ClockMode::Manual) {
      c.advanceTo(until);
    } else {
      // A due time that has already passed waits 0 instead of a negative span.
      waitRealTime(until > c.now() ? until - c.now() : 0);
    }
    // At the target the programs run until the clock moves strictly past it, so work due at
    // exactly the target still runs; every task waiting also counts as success.
    if (c.now() >= target) return runUntil([&c, target] { return c.now() > target; }) != StopResult::NeverIdle;
  }
}

bool Session::advanceToNextEvent() {
  const auto next = clock().nextDue();
  // With nothing due the clock stays put and no task runs.
  if (!next) return false;
  clock().advanceTo(*next);
  return runUntilIdle();
}

void Session::waitRealTime(TimeMs wait_ms) {
  // The pump is called even for a wait of 0, so it can still show the screen; a zero sleep is
  // skipped.
  if (pump_) {
    pump_(wait_ms);
  } else if (wait_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  }
}

void Session::requestEnd() {
  end_.begin();
  // The programs run now, so they answer the end messages before the caller looks at endState.
  runUntilIdle();
}

bool Session::anyProgramRunning() const {
  for (Task* t : scheduler().tasks())
    if (t->state != Task::State::Ended && t->name != "EXITWIN") return true;
  return false;
}

std::string defaultProgram() { return findModuleDescription("WAVEDECK") ? "WAVEDECK" : "DEMO"; }

std::string programList() {
  const std::vector<std::string> names = programNames();
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return list;
}

std::string startFailure(const std::string& program, UINT result) {
  // WinExec's answer is shown as a number, followed by the full program list.
  return "cannot start " + program + " (WinExec returned " + std::to_string(result) + "); the programs are " +
         programList() + ", or a program file on a machine drive by its DOS path (C:\\...)";
}

}  // namespace px::frontend
