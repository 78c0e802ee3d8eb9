// The MPU-401 port routines: detection, commands, reset, flushing and the IRQ test on the
// board's 8259 pair. Every wait is a bounded poll of the status port.
#include "drivers/uartio/uartio.h"

#include "platform/vmm/interrupts.h"

namespace uartio {

namespace {

constexpr std::uint8_t kNoDataWaiting = 0x80;  // status bit 7
constexpr std::uint8_t kNotReady = 0x40;       // status bit 6
constexpr std::uint8_t kReset = 0xFF;
constexpr std::uint8_t kAcknowledge = 0xFE;

constexpr std::uint32_t kMasterCommand = 0x20;
constexpr std::uint32_t kMasterMask = 0x21;
constexpr std::uint32_t kSlaveCommand = 0xA0;
constexpr std::uint32_t kSlaveMask = 0xA1;
constexpr std::uint8_t kReadRequestRegister = 0x0A;  // OCW3

std::uint32_t data(Port port) { return port; }
std::uint32_t status(Port port) { return static_cast<std::uint32_t>(port) + 1; }

// Returns as soon as one status read shows the bit clear, after at most kUartPolls (0x6000) reads.
bool waitStatusClear(const PortIo& io, Port port, std::uint8_t bit) {
  for (std::uint32_t i = 0; i < kUartPolls; ++i) {
    if ((io.in8(status(port)) & bit) == 0) return true;
  }
  return false;
}

// Discards bytes while status says data is waiting, stopping at the first read with bit 7 set or
// after reads bytes.
void drain(const PortIo& io, Port port, std::uint32_t reads) {
  for (std::uint32_t i = 0; i < reads; ++i) {
    if ((io.in8(status(port)) & kNoDataWaiting) != 0) return;
    io.in8(data(port));
  }
}

// Valid only after OCW3 0x0A was written to both command ports, so these reads return the request
// registers, slave in the high byte.
std::uint16_t requestRegisters(const PortIo& io) {
  const std::uint8_t master = io.in8(kMasterCommand);
  const std::uint8_t slave = io.in8(kSlaveCommand);
  return static_cast<std::uint16_t>((slave << 8) | master);
}

}  // namespace

// Drains, waits for the port to accept a command and sends reset, then waits for a reply. A port
// stuck busy gets one extra reset before giving up, and a reply that never comes gets one more
// full pass. Detection succeeds only when the reply byte is the acknowledge.
bool UART_Detect(const PortIo& io, Port port) {
  bool retriedCommand = false;  // mark A
  bool retriedAnswer = false;   // mark B
  for (;;) {
    retriedCommand = false;
    drain(io, port, kDrainReads);
    while (!waitStatusClear(io, port, kNotReady)) {
      if (retriedCommand) return false;
      retriedCommand = true;
      io.out8(status(port), kReset);
    }
    io.out8(status(port), kReset);
    if (waitStatusClear(io, port, kNoDataWaiting)) break;
    if (retriedAnswer) return false;
    retriedAnswer = true;
  }
  return io.in8(data(port)) == kAcknowledge;
}

void UART_Write_Command(const PortIo& io, Port port, std::uint8_t command) {
  // Reading the data port first discards a byte that may be waiting; if the port never becomes
  // ready, the command is dropped without notice.
  io.in8(data(port));
  if (waitStatusClear(io, port, kNotReady)) io.out8(status(port), command);
}

void UART_Reset(const PortIo& io, Port port) {
  UART_Write_Command(io, port, kReset);
  // The acknowledge is left unread for the caller's flush; the status reads after it only spend
  // time.
  waitStatusClear(io, port, kNoDataWaiting);
  for (std::uint32_t i = 0; i < kUartResetDelayReads; ++i) io.in8(status(port));
}

void UART_Flush(const PortIo& io, Port port) { drain(io, port, kUartPolls); }

// For IRQ 9, bit is 0x200: the master mask gets no new bit and the slave mask gets 0x02. An IRQ
// whose request bit is already set before the reset returns 0, since the reset could not be shown
// to raise it. IRQs above 15 return 0 without touching any port.
int Validate_UART_IRQ(const PortIo& io, Port port, std::uint16_t irq) {
  if (irq > 15) return 0;
  const std::uint16_t bit = static_cast<std::uint16_t>(1u << irq);
  px::vmm::InterruptsDisabled cli;
  const std::uint8_t masterMask = io.in8(kMasterMask);
  const std::uint8_t slaveMask = io.in8(kSlaveMask);
  // Masked, so the test interrupt is never delivered; the request registers still latch it.
  io.out8(kMasterMask, static_cast<std::uint8_t>(masterMask | (bit & 0xFF)));
  io.out8(kSlaveMask, static_cast<std::uint8_t>(slaveMask | (bit >> 8)));
  io.out8(kMasterCommand, kReadRequestRegister);
  io.out8(kSlaveCommand, kReadRequestRegister);
  UART_Flush(io, port);
  int result = 0;
  // The flush above cleared pending MPU data, so a set bit here comes from another source.
  if ((requestRegisters(io) & bit) == 0) {
    UART_Reset(io, port);  // its acknowledge raises the interrupt
    result = (requestRegisters(io) & bit) != 0 ? 1 : 0;
  }
  UART_Flush(io, port);
  // Masks are restored only after the second flush, with interrupts still disabled.
  io.out8(kMasterMask, masterMask);
  io.out8(kSlaveMask, slaveMask);
  return result;
}

}  // namespace uartio
