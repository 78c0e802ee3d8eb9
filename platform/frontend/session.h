// A front end's session: one machine made from a directory, its clock mode, the event log
// streamed to a file, the audio endpoints and the CD-ROM disc, programs started as WinExec
// starts them, and the driver's loop primitives the headless and SDL2 front ends share.
#pragma once

#include "platform/frontend/options.h"

#include "platform/core/clock.h"
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/core/types.h"
#include "platform/frontend/endsession.h"
#include "platform/frontend/machine_lock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace px::hw {
class AudioSink;
}

namespace px::frontend {

class StuckWatch;

// A session's event log keeps only this many of its newest entries in memory, for the
// scripts' expect-log and expect-text, so a long play does not grow with what it logs; --log
// writes every entry to its file as it comes.
inline constexpr std::size_t kSessionLogWindow = 2048;

// How long, on the host's clock, the programs may run towards idle before they count as never
// going idle (a loop that does not wait for messages): far beyond what any honest run takes,
// so a script that cannot go on fails with a reason instead of hanging. --idle-limit sets it.
inline constexpr std::chrono::milliseconds kDefaultIdleLimit{std::chrono::seconds(300)};

// A session that cannot be set up (log file not writable, bad disc or WAV file...).
class SessionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SessionConfig {
  std::filesystem::path machineDir;
  ClockMode clock = ClockMode::Manual;
  std::optional<std::filesystem::path> log;      // event log as JSON lines
  std::optional<std::filesystem::path> waveOut;  // WAV file for the card's wave output
  std::optional<std::filesystem::path> waveIn;   // WAV file for the card's wave input
  std::optional<std::filesystem::path> cd;       // CUE sheet in the drive at start
  std::optional<std::filesystem::path> cdOut;    // WAV file for the drive's audio
  bool hostAudio = false;                        // wave and CD output on the host's audio
  std::optional<std::uint16_t> windowsVersion;   // what GetVersion answers
  std::vector<DriveMapping> drives;              // further drives on host folders
  std::chrono::milliseconds idleLimit = kDefaultIdleLimit;
};

class Session {
 public:
  // Makes the machine (directory created on first run, drives, module files), streams the
  // log, connects the endpoints and inserts the disc. Throws SessionError, also when another
  // run holds the machine folder (then before any file is touched).
  explicit Session(const SessionConfig& config);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const SessionConfig& config() const { return config_; }
  ClockMode clockMode() const { return config_.clock; }

  // Starts a program as WinExec would: a registered module name through its module file in
  // its directory, anything else (a DOS path, a file name) through WinExec's search. The
  // WinExec result: > 32 the instance, else the error.
  // A DOS path ("A:\\INSTALL.EXE") makes its drive and directory current first.
  UINT start(const std::string& program, const std::string& args);
  // A disk change in a removable drive: `drive` ("A") now reads the host folder. An error
  // text, or "" when done.
  std::string changeDisk(const std::string& drive, const std::filesystem::path& folder);
  // The disk-swap key (disk_swap.h): the next disk of the first disk set goes into its drive,
  // the first again after the last. An error text when no drive has a disk set, or "".
  std::string swapDisk();
  // "A: disk 1 of 2" for the first disk set; "" when there is none.
  std::string diskSetNote() const;
  // The swap key pressed: closes the open CD tray, else swaps the disk set's disk. False when
  // it does neither, so the key goes to the programs.
  bool pressSwapKey();
  // What the swap key does now, for the window's title ("CD tray open (Ctrl+F4: close it)");
  // "" when it does nothing.
  std::string swapKeyNote() const;
  // From now on `drive` ("C") has `bytes` free; writes beyond fail as on a full disk. An
  // error text, or "" when done.
  std::string setFreeSpace(const std::string& drive, std::uint64_t bytes);

  // Runs ready tasks until none is ready (real time: firing what falls due). False when a
  // task never goes idle: the tasks ran for the idle limit without all of them waiting.
  bool runUntilIdle();
  // Runs ready tasks one switch at a time until `reached` holds, every task waits without it,
  // or the tasks have run for the idle limit without waiting.
  enum class StopResult { Reached, EveryTaskWaits, NeverIdle };
  StopResult runUntil(const std::function<bool()>& reached);
  // Moves the clock on by `ms`: manual mode from event to event, running the tasks at each;
  // real time by waiting (through the pump when there is one). False as runUntilIdle.
  bool advance(TimeMs ms);
  // As advance while a button is held: a program may be busy all along (a spin button
  // repeating), so the programs run until the clock reaches the time (their clock reads
  // move it in manual mode) or every one waits. False as runUntil's NeverIdle.
  bool advanceHolding(TimeMs ms);
  // Manual mode: jumps to the next due event and runs what it wakes. False when nothing is due.
  bool advanceToNextEvent();
  // Why the last run towards idle gave up: the programs still running and the limit they
  // passed ("DEMO did not go idle within 2 s (...)"); "" when it did not give up.
  const std::string& neverIdleReason() const { return neverIdle_; }
  // From now on a program that holds the baton past the idle limit without ever handing it
  // back (no run can give up on it) is reported to `onStuck` on a thread of its own, in a line
  // naming it and what the session was doing; `onStuck` must end the process.
  void watchForStuckPrograms(std::function<void(const std::string& report)> onStuck);
  // What the runs from now on are for ("line 3: wait idle"), for that report; "" for none.
  void setActivity(std::string activity) { activity_ = std::move(activity); }

  // Times one run of the programs by the idle limit while it lives, with the stuck watch armed:
  // every run towards idle has one, and so has a call that runs the programs some other way
  // (a message the driver sends to a dialog).
  class RunTimer {
   public:
    explicit RunTimer(Session& session);
    ~RunTimer();
    RunTimer(const RunTimer&) = delete;
    RunTimer& operator=(const RunTimer&) = delete;
    bool expired() const { return std::chrono::steady_clock::now() >= deadline_; }

   private:
    Session& session_;
    std::chrono::steady_clock::time_point deadline_;
  };

  // Called while the session waits in real time, with the longest wait in ms: the SDL2 front
  // end pumps its events and shows the screen there. Without a pump the session sleeps.
  void setPump(std::function<void(TimeMs maxWait_ms)> pump) { pump_ = std::move(pump); }
  // Lets the pump show the screen and take host events without waiting (between script lines).
  void pumpNow() {
    if (pump_) pump_(0);
  }

  // The end of the session: WM_QUERYENDSESSION, then WM_ENDSESSION, to every top-level
  // window (see endsession.h). Runs until idle after starting it.
  void requestEnd();
  EndSessionState endState() const { return end_.state(); }

  // True when a running task (other than the session's own) is left.
  bool anyProgramRunning() const;

  // What the log file has received so far is on disk.
  void flushLog();

 private:
  void openLog();
  void writeLogLine(const LogEntry& entry);
  void tellMissingSynthesiser(const LogEntry& entry);
  void mapExtraDrives();
  void connectEndpoints();
  void waitRealTime(TimeMs wait_ms);
  void connectHostAudio(std::vector<std::string>& warnings);
  // A run towards idle gave up at the idle limit: remembers the tasks still ready.
  void gaveUp();
  std::string idleLimitText() const;

  // A removable drive's disks from --drive A=DIR1,DIR2,...: absolute folders, the one in the
  // drive now.
  struct DiskSet {
    char letter = 'A';
    std::vector<std::filesystem::path> disks;
    std::size_t current = 0;
  };

  std::optional<MachineLock> lock_;   // first made, last let go
  SessionConfig config_;
  std::vector<DiskSet> diskSets_;
  std::ofstream logFile_;
  std::string logLine_;  // the line being written, its buffer reused
  std::unique_ptr<hw::AudioSink> cdSink_;          // the drive's audio on the host
  std::function<void(TimeMs)> pump_;
  EndSession end_;
  std::string neverIdle_;
  std::string activity_;
  bool toldNoSynthesiser_ = false;
  std::unique_ptr<StuckWatch> stuckWatch_;
  std::chrono::steady_clock::time_point runStarted_{};  // of the newest RunTimer
};

// The one line a run on a machine without a sound device prints (`why`: SDL's reason): where
// the wave output, the CD audio and the recording go, each the file its option names, or
// silence with the option that gives it a file. Empty when there is no reason.
std::string noSoundDeviceNote(const std::string& why, const SessionConfig& config);

// The one line a run prints when a song first plays silent because the host has no MIDI
// synthesiser (`why`: what is missing): what to install for the songs to be heard.
std::string noSynthesiserNote(const std::string& why);

// The program a run starts when none is named: WAVEDECK when registered, else DEMO.
std::string defaultProgram();

// "CDLINE, DEMO, ... and WAVEDECK": the programs a run can start by name.
std::string programList();

// Why `program` did not start, from WinExec's answer, with the programs that do.
std::string startFailure(const std::string& program, UINT result);

}  // namespace px::frontend
