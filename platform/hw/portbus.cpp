/*
 * Routes port reads and writes to devices through a table shared with the claims. Each port has a
 * handler of two function pointers and a device pointer, and stays floating until claimed. A claim
 * is all-or-nothing over its range and yields a PortClaim that restores the range when released,
 * and does nothing once the bus is gone. Every access is counted per port. A 16-bit access is two
 * byte cycles, low port first, and is traced as one access when tracing is on.
 */
#include "platform/hw/portbus.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace px::hw {

namespace {

std::uint8_t floatingRead(void*, Port) { return kFloatingByte; }
void ignoredWrite(void*, Port, std::uint8_t) {}

constexpr PortHandler kFloating{floatingRead, ignoredWrite, nullptr};

// The digits are uppercase with no padding: 0x3F gives "0x3F", and 0 gives "0x0" because the
// do-while writes at least one digit.
std::string hex(std::uint32_t value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + text;
}

}  // namespace

PortClaim::PortClaim(PortClaim&& other) noexcept
    : table_(std::move(other.table_)), first_(other.first_), count_(other.count_) {
  // A count_ of zero marks a claim that holds nothing, so the moved-from claim releases nothing.
  other.count_ = 0;
}

PortClaim& PortClaim::operator=(PortClaim&& other) noexcept {
  if (this != &other) {
    release();
    table_ = std::move(other.table_);
    first_ = other.first_;
    count_ = other.count_;
    other.count_ = 0;
  }
  return *this;
}

void PortClaim::release() {
  if (count_ == 0) return;
  if (auto table = table_.lock()) PortBus::unclaim(*table, first_, count_);
  table_.reset();
  count_ = 0;
}

PortBus::PortBus() : table_(std::make_shared<PortTable>()) { table_->handlers.fill(kFloating); }

PortClaim PortBus::claimHandler(Port first, std::uint32_t count, PortHandler handler, std::string owner) {
  if (count == 0 || first + count > kPortCount) {
    throw std::logic_error(owner + ": port range " + hex(first) + "+" + std::to_string(count) + " is outside the bus");
  }
  // The whole range is checked before any handler is written, so a conflict throws with the table
  // unchanged.
  for (std::uint32_t port = first; port < first + count; ++port) {
    if (claimed(port)) throw std::logic_error(owner + ": port " + hex(port) + " is claimed already");
  }
  for (std::uint32_t port = first; port < first + count; ++port) table_->handlers[port] = handler;
  table_->claims.push_back({first, count, std::move(owner)});
  return PortClaim(table_, first, count);
}

void PortBus::unclaim(PortTable& table, Port first, std::uint32_t count) {
  std::fill_n(table.handlers.begin() + first, count, kFloating);
  auto& claims = table.claims;
  // Claim records are matched by first port alone; claimHandler keeps that port unique because it
  // refuses overlapping ranges.
  claims.erase(std::remove_if(claims.begin(), claims.end(),
                              [first](const ClaimInfo& c) { return c.first == first; }),
               claims.end());
}

bool PortBus::claimed(std::uint32_t port) const {
  // A port counts as claimed when its read function is not the floating one.
  return port < kPortCount && table_->handlers[port].read != kFloating.read;
}

std::uint8_t PortBus::cycleIn(std::uint32_t port) {
  if (port >= kPortCount) return kFloatingByte;
  ++table_->reads[port];
  const PortHandler& h = table_->handlers[port];
  return h.read(h.device, static_cast<Port>(port));
}

void PortBus::cycleOut(std::uint32_t port, std::uint8_t value) {
  if (port >= kPortCount) return;
  ++table_->writes[port];
  const PortHandler& h = table_->handlers[port];
  h.write(h.device, static_cast<Port>(port), value);
}

std::uint16_t PortBus::in16(std::uint32_t port, VmId vm) {
  if (port >= kPortCount) {
    invalidIn(port, 2, vm);
    return 0xFFFF;
  }
  const std::uint8_t low = cycleIn(port);
  // When port is the last bus port, the high byte comes from past the end and reads as
  // kFloatingByte.
  const std::uint8_t high = cycleIn(port + 1);
  const auto value = static_cast<std::uint16_t>(low | (high << 8));
  // The byte cycles record nothing themselves, so one 16-bit access appears once in the trace.
  if (tracing_) record({vm, port, PortDirection::In, 2, value});
  return value;
}

void PortBus::out16(std::uint32_t port, std::uint16_t value, VmId vm) {
  if (port >= kPortCount) return invalidOut(port, 2, value, vm);
  cycleOut(port, static_cast<std::uint8_t>(value & 0xFF));
  cycleOut(port + 1, static_cast<std::uint8_t>(value >> 8));
  if (tracing_) record({vm, port, PortDirection::Out, 2, value});
}

std::uint8_t PortBus::invalidIn(std::uint32_t port, std::uint8_t widthBytes, VmId vm) {
  // The traced value is widened to 0xFFFF for two-byte accesses; in16 returns its own 0xFFFF
  // rather than this result.
  const std::uint16_t value = widthBytes == 2 ? 0xFFFF : kFloatingByte;
  if (tracing_) record({vm, port, PortDirection::In, widthBytes, value});
  return kFloatingByte;
}

void PortBus::invalidOut(std::uint32_t port, std::uint8_t widthBytes, std::uint16_t value, VmId vm) {
  if (tracing_) record({vm, port, PortDirection::Out, widthBytes, value});
}

void PortBus::record(const PortAccess& access) {
  trace_.push_back(access);
  eventLog().add("port", {{"vm", static_cast<unsigned long>(access.vm)},
                          {"port", hex(access.port)},
                          {"direction", access.direction == PortDirection::In ? "in" : "out"},
                          {"width", static_cast<unsigned>(access.widthBytes)},
                          {"value", hex(access.value)}});
  // The access is kept in the trace and in the event log before the observer hears it.
  if (observer_) observer_(access);
}

std::uint64_t PortBus::totalReads() const {
  return std::accumulate(table_->reads.begin(), table_->reads.end(), std::uint64_t{0});
}

std::uint64_t PortBus::totalWrites() const {
  return std::accumulate(table_->writes.begin(), table_->writes.end(), std::uint64_t{0});
}

void PortBus::resetCounters() {
  // Only the counters reset; the trace is kept.
  table_->reads.fill(0);
  table_->writes.fill(0);
}

PortBus& portBus() { return machine().state<PortBus>(); }

}  // namespace px::hw
