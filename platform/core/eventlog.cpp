/*
 * Implements field lookup, JSON text and storage for the event log. add stamps each entry with the
 * next sequence number, the clock's side-effect-free time and the current task. It hands the entry
 * to the sink, stores it, then trims the deque to the keepNewest bound. Queries scan the stored
 * entries oldest first. JSON writes seq, time, task and kind, then the fields in their given
 * order, numeric values bare and text values escaped.
 */
#include "platform/core/eventlog.h"

#include "platform/core/clock.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ostream>

namespace px {

std::optional<std::string> LogEntry::get(std::string_view key) const {
  for (const auto& f : fields)
    if (f.key == key) return f.value.text;
  return std::nullopt;
}

long long LogEntry::number(std::string_view key, long long fallback) const {
  auto v = get(key);
  if (!v) return fallback;
  try {
    // Base 0 also accepts "0x1F" as hex and a leading 0 as octal. Text that is not a number, or
    // overflows, gives the fallback.
    return std::stoll(*v, nullptr, 0);
  } catch (...) {
    return fallback;
  }
}

namespace {

// The bytes that stand for themselves inside a JSON string: printable ASCII but the quote
// and the backslash.
constexpr std::array<bool, 256> kPlainJsonBytes = [] {
  std::array<bool, 256> plain{};
  // Only 0x20 through 0x7E can be plain; control bytes and everything from 0x7F up go through
  // appendEscapedByte.
  for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

void appendEscapedByte(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
      char buf[8];
      // Texts are Windows-1252 bytes; outside ASCII they are shown by code point.
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    }
  }
}

// Appends `text` as the inside of a JSON string: each run of plain bytes in one piece.
void appendEscaped(std::string& out, std::string_view text) {
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = from;
    while (end < text.size() && kPlainJsonBytes[static_cast<unsigned char>(text[end])]) ++end;
    out.append(text.data() + from, end - from);
    if (end == text.size()) break;
    appendEscapedByte(out, static_cast<unsigned char>(text[end]));
    // Continues after the one escaped byte.
    from = end + 1;
  }
}

void appendNumber(std::string& out, std::uint64_t value) {
  char digits[24];
  // The largest 64-bit value has 20 digits, so 24 characters always hold it.
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

}  // namespace

std::string jsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendEscaped(out, text);
  return out;
}

// Built by appending, not through a stream: every drawn text and every file call writes one
// of these to the session's log.
void LogEntry::appendJson(std::string& out) const {
  using namespace std::string_view_literals;
  out += "{\"seq\":"sv;
  appendNumber(out, sequence);
  out += ",\"time\":"sv;
  appendNumber(out, time_ms);
  out += ",\"task\":"sv;
  appendNumber(out, task);
  out += ",\"kind\":\""sv;
  appendEscaped(out, kind);
  out += '"';
  for (const auto& f : fields) {
    out += ",\""sv;
    appendEscaped(out, f.key);
    out += "\":"sv;
    if (f.value.numeric) {
      // Written bare, so a bool value appears as the JSON literal true or false.
      out += f.value.text;
    } else {
      out += '"';
      appendEscaped(out, f.value.text);
      out += '"';
    }
  }
  out += '}';
}

std::string LogEntry::json() const {
  std::string out;
  out.reserve(64 + kind.size() + 24 * fields.size());
  appendJson(out);
  return out;
}

void EventLog::add(std::string kind, std::vector<LogField> fields) {
  LogEntry entry;
  entry.sequence = next_++;
  entry.time_ms = machine().clock().now();
  entry.task = machine().scheduler().currentTaskHandle();
  entry.kind = std::move(kind);
  entry.fields = std::move(fields);
  // The sink sees each entry before trimming, so entries dropped at once are still streamed.
  if (sink_) sink_(entry);
  entries_.push_back(std::move(entry));
  dropOldest();
}

void EventLog::keepNewest(std::size_t count) {
  keep_ = count;
  dropOldest();
}

void EventLog::dropOldest() {
  if (keep_ == 0) return;
  while (entries_.size() > keep_) entries_.pop_front();
}

std::vector<LogEntry> EventLog::ofKind(std::string_view kind) const {
  std::vector<LogEntry> result;
  for (const auto& e : entries_)
    if (e.kind == kind) result.push_back(e);
  return result;
}

std::vector<LogEntry> EventLog::matching(std::string_view kind, const std::function<bool(const LogEntry&)>& predicate) const {
  std::vector<LogEntry> result;
  for (const auto& e : entries_)
    if (e.kind == kind && predicate(e)) result.push_back(e);
  return result;
}

std::size_t EventLog::count(std::string_view kind) const {
  std::size_t n = 0;
  for (const auto& e : entries_)
    if (e.kind == kind) ++n;
  return n;
}

std::optional<LogEntry> EventLog::last(std::string_view kind) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->kind == kind) return *it;
  return std::nullopt;
}

bool EventLog::contains(std::string_view text) const {
  for (const auto& e : entries_)
    if (e.json().find(text) != std::string::npos) return true;
  return false;
}

void EventLog::writeJsonLines(std::ostream& out) const {
  for (const auto& e : entries_) out << e.json() << '\n';
}

}  // namespace px
