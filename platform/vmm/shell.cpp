/*
 * Records a machine's shell side effects: messages per VM, which are logged and passed to an
 * optional observer; boot log text, which is kept only while the log is open and copied to
 * C:\BOOTLOG.TXT; an environment map; and a set of (devnode, name) presence pairs. Each change to
 * messages, environment or presence adds an event-log entry. Boot log bytes are split at each '\n'
 * into "bootlog" events, and a line that is not yet finished is carried over to the next append.
 */
#include "platform/vmm/shell.h"

#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"

#include <fstream>
#include <map>
#include <set>
#include <utility>

namespace px::vmm {

namespace {

struct ShellState {
  std::map<VmHandle, std::vector<std::string>> messages;
  bool bootLogOpen = false;
  std::string bootLog;
  std::string partialLine;
  std::map<std::string, std::string> environment;
  // A device counts as present exactly while its (devnode, name) pair is in the set.
  std::set<std::pair<std::uint32_t, std::string>> presence;
  ShellMessageObserver observer;
};

ShellState& state() { return machine().state<ShellState>(); }

// A machine whose drives are set up keeps the boot log as C:\BOOTLOG.TXT, appended to as
// Windows does; without drive C: it lives in memory only.
void appendToBootLogFile(const std::string& bytes) {
  if (!findDrive('C')) return;
  const DosPath path = resolveDosPath("C:\\BOOTLOG.TXT");
  if (path.error) return;
  // The file is opened in append mode on each call; if it cannot be opened, nothing is written and
  // nothing is reported.
  std::ofstream out(path.host, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void SHELL_Message(VmHandle vm, std::uint32_t flags, const std::string& text) {
  state().messages[vm].push_back(text);
  eventLog().add("shellmsg", {{"vm", static_cast<unsigned long>(vm)}, {"flags", static_cast<unsigned long>(flags)}, {"text", text}});
  // The observer runs after the message has been stored and logged.
  if (const auto observer = state().observer) observer(vm, flags, text);
}

void setShellMessageObserver(ShellMessageObserver observer) { state().observer = std::move(observer); }

std::vector<std::string> shellMessages(VmHandle vm) {
  auto& m = state().messages;
  auto it = m.find(vm);
  // Answers a copy, empty for a VM that never got a message.
  return it == m.end() ? std::vector<std::string>{} : it->second;
}

bool bootLogOpen() {
  // An injected failure leaves the open flag as it was.
  if (failures().shouldFail("vmm.bootlog.open")) return false;
  state().bootLogOpen = true;
  return true;
}

void bootLogAppend(const std::string& bytes) {
  auto& s = state();
  // Bytes appended while the log is closed are dropped from memory, the file and the event log
  // alike.
  if (!s.bootLogOpen) return;
  s.bootLog += bytes;
  appendToBootLogFile(bytes);
  // Example: appending "ab" and then "c\nd" logs one line, "abc", and keeps "d" until a later
  // newline.
  for (char c : bytes) {
    if (c == '\n') {
      eventLog().add("bootlog", {{"line", s.partialLine}});
      s.partialLine.clear();
    } else {
      s.partialLine += c;
    }
  }
}

// Closing keeps the text and any unfinished line, so a reopened log carries on from them.
void bootLogClose() { state().bootLogOpen = false; }
// Returns a reference into the machine's state, which later appends change.
const std::string& bootLogText() { return state().bootLog; }

void SetEnvironmentString(const std::string& name, const std::string& value) {
  state().environment[name] = value;
  eventLog().add("env", {{"name", name}, {"value", value}});
}

void RemoveEnvironmentString(const std::string& name) {
  state().environment.erase(name);
  // The removal is logged even when the name was not set.
  eventLog().add("env", {{"name", name}, {"value", ""}, {"removed", true}});
}

std::optional<std::string> environmentString(const std::string& name) {
  auto& env = state().environment;
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

void SetDevicePresence(std::uint32_t devnode, const std::string& name, bool present) {
  if (present) {
    // Adding a pair that is already present, or removing one that is absent, changes nothing, but
    // is still logged.
    state().presence.insert({devnode, name});
  } else {
    state().presence.erase({devnode, name});
  }
  eventLog().add("presence", {{"devnode", static_cast<unsigned long>(devnode)}, {"name", name}, {"present", present}});
}

bool devicePresent(std::uint32_t devnode, const std::string& name) {
  return state().presence.count({devnode, name}) != 0;
}

}  // namespace px::vmm
