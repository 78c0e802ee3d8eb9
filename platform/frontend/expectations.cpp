/*
 * Answers the expect-* script checks by reading the machine as it stands now: its top-level
 * windows, the event log, the DOS text screen, and files on the machine's drives or the host.
 */
#include "platform/frontend/expectations.h"

#include "platform/frontend/text_surface.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/frontend/window_query.h"
#include "platform/kernel/dospath.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace px::frontend {

namespace {

bool looksLikeDosPath(const std::string& path) {
  // "A:x" counts as a DOS path by its drive letter and "dir\x" by its backslash, while "notes.txt"
  // is a host path.
  const bool driveLetter = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
  return driveLetter || path.find('\\') != std::string::npos;
}

}  // namespace

std::string expectWindow(const std::string& className, const std::string& title) {
  // An empty title is passed as null, so any title matches; with a title, a second search by class
  // alone tells a wrong title from no window at all.
  if (FindWindow(className.c_str(), title.empty() ? nullptr : title.c_str())) return "";
  if (title.empty()) return "no top-level window of class " + className;
  if (HWND other = FindWindow(className.c_str(), nullptr))
    return "the window of class " + className + " is titled \"" + windowText(other) + "\", not \"" + title + "\"";
  return "no top-level window of class " + className;
}

std::string expectNoWindow(const std::string& className) {
  HWND hwnd = FindWindow(className.c_str(), nullptr);
  if (!hwnd) return "";
  return "a window of class " + className + " is there (\"" + windowText(hwnd) + "\")";
}

std::string expectText(const std::string& text, std::uint64_t& mark) {
  const auto& entries = eventLog().entries();
  for (const LogEntry& e : entries) {
    if (e.sequence <= mark || e.kind != "text") continue;
    if (e["text"].find(text) == std::string::npos) continue;
    // The mark moves to the newest entry, not to the match: with mark 10, a match at 12 and
    // entries up to 15, the mark becomes 15.
    mark = entries.back().sequence;
    return "";
  }
  return "\"" + text + "\" was not drawn" + (mark ? " since the last expect-text" : "");
}

std::string expectScreenText(const std::string& text) {
  for (const std::string& row : dosConsoleRows()) {
    if (row.find(text) != std::string::npos) return "";
  }
  return "\"" + text + "\" is not on the text screen";
}

std::string expectFile(const std::string& path) {
  if (looksLikeDosPath(path)) {
    const DosPath p = resolveDosPath(path);
    if (p.exists && !p.isDirectory) return "";
    return "no file " + path + " on the machine";
  }
  std::error_code ec;
  // A host path that cannot be checked counts as no file, since the error code is only collected.
  if (std::filesystem::is_regular_file(path, ec)) return "";
  return "no file " + path;
}

std::string expectLog(const std::string& text) {
  if (eventLog().contains(text)) return "";
  return "no event-log entry contains \"" + text + "\"";
}

}  // namespace px::frontend
