/*
 * Keeps named failure points in an ordered map, with a call counter and a rule for each.
 * shouldFail counts every call and decides by the rule. A small cache, indexed by where a name's
 * characters are held, finds points again without a map lookup. A cached entry is used only when
 * its text compares equal, and clear empties the cache along with the map it points into.
 */
#include "platform/core/failures.h"

namespace px {

void Failures::arm(std::string point, FailureRule rule) {
  auto& p = points_[std::move(point)];
  p.rule = rule;
  // Arming restarts the count, so nth(2) means the second call after arming.
  p.calls = 0;
}

void Failures::disarm(std::string_view point) {
  auto it = points_.find(point);
  // Disarming keeps the call count and the point.
  if (it != points_.end()) it->second.rule = FailureRule{};
}

void Failures::clear() {
  // The cache is emptied first, since its views and pointers refer to the map's nodes.
  remembered_.fill(Remembered{});
  points_.clear();
}

Failures::Point& Failures::pointFor(std::string_view name) {
  // The slot is the name's address divided by 8, modulo 16. Two names sharing a slot simply
  // replace each other.
  Remembered& r = remembered_[(reinterpret_cast<std::uintptr_t>(name.data()) / 8) % kRemembered];
  if (r.point != nullptr && r.name == name) return *r.point;
  auto it = points_.find(name);
  if (it == points_.end()) it = points_.emplace(std::string(name), Point{}).first;
  r = Remembered{it->first, &it->second};
  return it->second;
}

bool Failures::shouldFail(std::string_view point, std::uint64_t size) {
  Point& p = pointFor(point);
  const std::uint64_t call = ++p.calls;
  switch (p.rule.kind) {
    case FailureRule::Kind::Never: return false;
    case FailureRule::Kind::Nth: return call == p.rule.n;
    case FailureRule::Kind::FromNth: return call >= p.rule.n;
    case FailureRule::Kind::Always: return true;
    case FailureRule::Kind::AboveSize: return size > p.rule.n;
  }
  return false;
}

long Failures::code(std::string_view point) const {
  auto it = points_.find(point);
  return it == points_.end() ? 0 : it->second.rule.code;
}

std::uint64_t Failures::calls(std::string_view point) const {
  auto it = points_.find(point);
  return it == points_.end() ? 0 : it->second.calls;
}

}  // namespace px
