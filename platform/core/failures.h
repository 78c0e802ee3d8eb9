// Failure injection: named points ("kernel.global", "kernel.file.write", "mm.waveout.open"...)
// with a per-run call counter and a rule. Default: never fail.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace px {

struct FailureRule {
  enum class Kind { Never, Nth, FromNth, Always, AboveSize };
  Kind kind = Kind::Never;
  std::uint64_t n = 0;        // Nth / FromNth: 1-based call number; AboveSize: size limit
  long code = 0;              // the failure result to report, where the point has a choice

  static FailureRule nth(std::uint64_t call, long code = 0) { return {Kind::Nth, call, code}; }
  static FailureRule fromNth(std::uint64_t call, long code = 0) { return {Kind::FromNth, call, code}; }
  static FailureRule always(long code = 0) { return {Kind::Always, 0, code}; }
  static FailureRule aboveSize(std::uint64_t size, long code = 0) { return {Kind::AboveSize, size, code}; }
};

class Failures {
 public:
  Failures() = default;
  // Not copied: the names remembered point into this object's own map.
  Failures(const Failures&) = delete;
  Failures& operator=(const Failures&) = delete;

  void arm(std::string point, FailureRule rule);
  void disarm(std::string_view point);
  void clear();

  // Counts the call and answers whether it must fail. `size` is what the call asks for
  // (bytes), used by AboveSize rules.
  bool shouldFail(std::string_view point, std::uint64_t size = 0);
  // The code of the armed rule (0 when none).
  long code(std::string_view point) const;
  std::uint64_t calls(std::string_view point) const;

 private:
  struct Point {
    FailureRule rule;
    std::uint64_t calls = 0;
  };
  // Every file read and write asks, armed or not, mostly with the same few names held in
  // the same places: a name is looked up in the map once, then found again by where it is
  // held and compared whole, so a name at a reused address is never taken for another.
  struct Remembered {
    std::string_view name;  // the map's own key
    Point* point = nullptr;
  };
  static constexpr std::size_t kRemembered = 16;
  Point& pointFor(std::string_view name);

  std::map<std::string, Point, std::less<>> points_;  // nodes stay put until clear()
  std::array<Remembered, kRemembered> remembered_{};
};

}  // namespace px
