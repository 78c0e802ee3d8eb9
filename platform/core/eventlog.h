// One structured log of everything a test or a person needs to observe that leaves no file
// behind: message boxes, WinExec, device commands, text drawn, port I/O and more.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace px {

struct LogValue {
  std::string text;
  bool numeric = false;

  LogValue(std::string s) : text(std::move(s)) {}
  LogValue(const char* s) : text(s ? s : "") {}
  LogValue(std::string_view s) : text(s) {}
  LogValue(int v) : text(std::to_string(v)), numeric(true) {}
  LogValue(long v) : text(std::to_string(v)), numeric(true) {}
  LogValue(long long v) : text(std::to_string(v)), numeric(true) {}
  LogValue(unsigned v) : text(std::to_string(v)), numeric(true) {}
  LogValue(unsigned long v) : text(std::to_string(v)), numeric(true) {}
  LogValue(unsigned long long v) : text(std::to_string(v)), numeric(true) {}
  LogValue(bool v) : text(v ? "true" : "false"), numeric(true) {}
};

struct LogField {
  std::string key;
  LogValue value;
};

struct LogEntry {
  std::uint64_t sequence = 0;
  std::uint64_t time_ms = 0;
  std::uint16_t task = 0;
  std::string kind;
  std::vector<LogField> fields;

  // The field's text, or nullopt when the entry has no such field.
  std::optional<std::string> get(std::string_view key) const;
  std::string operator[](std::string_view key) const { return get(key).value_or(""); }
  long long number(std::string_view key, long long fallback = 0) const;
  std::string json() const;
  // The same JSON text appended to `out` (a writer reuses one buffer for every entry).
  void appendJson(std::string& out) const;
};

class EventLog {
 public:
  void add(std::string kind, std::vector<LogField> fields);
  void add(std::string kind, std::initializer_list<LogField> fields) { add(std::move(kind), std::vector<LogField>(fields)); }

  // The entries kept, oldest first (all of them unless keepNewest bounds them).
  const std::deque<LogEntry>& entries() const { return entries_; }
  std::vector<LogEntry> ofKind(std::string_view kind) const;
  std::vector<LogEntry> matching(std::string_view kind, const std::function<bool(const LogEntry&)>& predicate) const;
  std::size_t count(std::string_view kind) const;
  // The newest entry of a kind.
  std::optional<LogEntry> last(std::string_view kind) const;
  // True when some entry's JSON text contains `text` (what `expect-log` checks).
  bool contains(std::string_view text) const;

  void writeJsonLines(std::ostream& out) const;
  // Every entry as it is added (pxrun --log streams through this).
  void setSink(std::function<void(const LogEntry&)> sink) { sink_ = std::move(sink); }

  // Keeps only the newest `count` entries from now on, so a long run does not grow with what
  // it logs (sequence numbers go on counting). 0 keeps every entry, as at the start.
  void keepNewest(std::size_t count);

  // Kinds whose entries are counted but not kept (the port trace in counting mode).
  void clear() { entries_.clear(); }

 private:
  void dropOldest();

  std::deque<LogEntry> entries_;
  std::size_t keep_ = 0;
  std::uint64_t next_ = 1;
  std::function<void(const LogEntry&)> sink_;
};

std::string jsonEscape(std::string_view text);

}  // namespace px
