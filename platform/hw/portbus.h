// The ISA port bus: 64K byte-wide I/O ports. Devices claim port ranges through RAII claims;
// a port nobody claims floats (reads 0xFF, ignores writes). Every access is counted per port;
// a full trace (VM, port, direction, width, value) is kept and logged as kind "port" only
// while tracing is on, because some driver loops poll millions of times.
//
// The read path is one table lookup and one indirect call: each port slot holds a plain
// function pointer bound to the device's readPort/writePort, so nothing allocates.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace px::hw {

using Port = std::uint16_t;
using VmId = std::uint32_t;

inline constexpr std::uint32_t kPortCount = 0x10000;
inline constexpr std::uint8_t kFloatingByte = 0xFF;

enum class PortDirection : std::uint8_t { In, Out };

// One traced access. `port` is 32-bit so that a computed port beyond 0xFFFF shows as such.
struct PortAccess {
  VmId vm = 0;
  std::uint32_t port = 0;
  PortDirection direction = PortDirection::In;
  std::uint8_t widthBytes = 1;
  std::uint16_t value = 0;

  bool operator==(const PortAccess&) const = default;
};

// What a port slot calls. `device` is the object that claimed the port.
struct PortHandler {
  using ReadFn = std::uint8_t (*)(void* device, Port port);
  using WriteFn = void (*)(void* device, Port port, std::uint8_t value);
  ReadFn read = nullptr;
  WriteFn write = nullptr;
  void* device = nullptr;
};

// Binds a device with `std::uint8_t readPort(Port)` and `void writePort(Port, std::uint8_t)`.
template <typename Device>
PortHandler portHandlerFor(Device& device) {
  return PortHandler{
      [](void* d, Port port) -> std::uint8_t { return static_cast<Device*>(d)->readPort(port); },
      [](void* d, Port port, std::uint8_t value) { static_cast<Device*>(d)->writePort(port, value); },
      &device};
}

// The bus's state shared with its claims, so that a claim released after the bus is gone
// (machine reset) does nothing instead of touching freed memory.
struct PortTable;

// A registered port range. Destroying (or releasing) it returns the ports to floating.
class PortClaim {
 public:
  PortClaim() = default;
  PortClaim(const PortClaim&) = delete;
  PortClaim& operator=(const PortClaim&) = delete;
  PortClaim(PortClaim&& other) noexcept;
  PortClaim& operator=(PortClaim&& other) noexcept;
  ~PortClaim() { release(); }

  void release();
  bool active() const { return count_ != 0; }
  Port first() const { return first_; }
  std::uint32_t count() const { return count_; }

 private:
  friend class PortBus;
  PortClaim(std::weak_ptr<PortTable> table, Port first, std::uint32_t count)
      : table_(std::move(table)), first_(first), count_(count) {}

  std::weak_ptr<PortTable> table_;
  Port first_ = 0;
  std::uint32_t count_ = 0;
};

struct ClaimInfo {
  Port first = 0;
  std::uint32_t count = 0;
  std::string owner;
};

struct PortTable {
  std::array<PortHandler, kPortCount> handlers{};
  std::array<std::uint64_t, kPortCount> reads{};
  std::array<std::uint64_t, kPortCount> writes{};
  std::vector<ClaimInfo> claims;
};

class PortBus {
 public:
  PortBus();
  PortBus(const PortBus&) = delete;
  PortBus& operator=(const PortBus&) = delete;

  // Claims [first, first + count) for `device`. Throws std::logic_error when a port is taken
  // already or the range passes 0xFFFF.
  template <typename Device>
  [[nodiscard]] PortClaim claim(Port first, std::uint32_t count, Device& device, std::string owner) {
    return claimHandler(first, count, portHandlerFor(device), std::move(owner));
  }
  [[nodiscard]] PortClaim claimHandler(Port first, std::uint32_t count, PortHandler handler, std::string owner);

  bool claimed(std::uint32_t port) const;
  const std::vector<ClaimInfo>& claims() const { return table_->claims; }

  // Accesses. A port above 0xFFFF (computed by a caller) is invalid: reads 0xFF, writes are
  // dropped, nothing is counted; it still shows in the trace.
  std::uint8_t in8(std::uint32_t port, VmId vm = 0) {
    if (port >= kPortCount) return invalidIn(port, 1, vm);
    PortTable& t = *table_;
    ++t.reads[port];
    const PortHandler& h = t.handlers[port];
    const std::uint8_t value = h.read(h.device, static_cast<Port>(port));
    if (tracing_) record({vm, port, PortDirection::In, 1, value});
    return value;
  }
  void out8(std::uint32_t port, std::uint8_t value, VmId vm = 0) {
    if (port >= kPortCount) return invalidOut(port, 1, value, vm);
    PortTable& t = *table_;
    ++t.writes[port];
    const PortHandler& h = t.handlers[port];
    h.write(h.device, static_cast<Port>(port), value);
    if (tracing_) record({vm, port, PortDirection::Out, 1, value});
  }
  // Word accesses reach the 8-bit devices as two byte cycles, low byte first at `port`,
  // high byte at `port + 1`; the trace shows one word access.
  std::uint16_t in16(std::uint32_t port, VmId vm = 0);
  void out16(std::uint32_t port, std::uint16_t value, VmId vm = 0);

  // Counters (always on).
  std::uint64_t reads(Port port) const { return table_->reads[port]; }
  std::uint64_t writes(Port port) const { return table_->writes[port]; }
  std::uint64_t totalReads() const;
  std::uint64_t totalWrites() const;
  void resetCounters();

  // Full trace (off by default). Each traced access also goes to the event log as "port".
  void setTracing(bool on) { tracing_ = on; }
  bool tracing() const { return tracing_; }
  const std::vector<PortAccess>& trace() const { return trace_; }
  void clearTrace() { trace_.clear(); }
  // Called after every traced access (tests inject events, such as an interrupt, between the
  // accesses of a driver sequence).
  void setTraceObserver(std::function<void(const PortAccess&)> observer) { observer_ = std::move(observer); }

 private:
  friend class PortClaim;
  static void unclaim(PortTable& table, Port first, std::uint32_t count);

  std::uint8_t invalidIn(std::uint32_t port, std::uint8_t widthBytes, VmId vm);
  void invalidOut(std::uint32_t port, std::uint8_t widthBytes, std::uint16_t value, VmId vm);
  void record(const PortAccess& access);
  // Byte cycles of a word access, counted but not traced on their own.
  std::uint8_t cycleIn(std::uint32_t port);
  void cycleOut(std::uint32_t port, std::uint8_t value);

  std::shared_ptr<PortTable> table_;
  bool tracing_ = false;
  std::vector<PortAccess> trace_;
  std::function<void(const PortAccess&)> observer_;
};

// The machine's bus.
PortBus& portBus();

}  // namespace px::hw
