// cardrun SCRIPT [--trace] [--fail POINT:N]: runs a card script (card-chip, boot-drivers, vm, in,
// out, api, config, ...) on a fresh headless machine and prints each command, then what the
// configuration manager's calls answered, who owns the card's parts, the messages the drivers
// posted, the claims left on the platform and, with --trace, the port accesses it made; at the
// end the boot log, BLASTER and the card's registry values.
#include "drivers/uartio/uartio.h"
#include "drivers/wavecard/driver.h"
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/frontend/card_commands.h"
#include "platform/frontend/programs.h"
#include "platform/frontend/script.h"
#include "platform/frontend/script_runner.h"
#include "platform/frontend/session.h"
#include "platform/hw/portbus.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/iotrap.h"
#include "platform/vmm/registry.h"
#include "platform/vmm/selectors.h"
#include "platform/vmm/shell.h"
#include "platform/vmm/vdmad.h"
#include "platform/vmm/vpicd.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>
#include <string>

namespace {

namespace fe = px::frontend;
namespace vmm = px::vmm;

struct Options {
  std::string script;
  bool help = false;
  bool trace = false;
  std::string failPoint;
  std::uint64_t failCall = 0;
};

// Walks the arguments once. The first word that does not start with "--" becomes the script. A
// second such word, an unknown flag, or a --fail with nothing after it makes it return false.
bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--fail" && i + 1 < argc) {
      const std::string rule = argv[++i];
      // rfind lets the point name hold colons of its own: "vmm.vpicd:2" gives point "vmm.vpicd"
      // and call 2, and "a:b:3" gives point "a:b" and call 3.
      const auto colon = rule.rfind(':');
      // A rule with no colon, or with an empty point name such as ":3", is refused.
      if (colon == std::string::npos || colon == 0) return false;
      o.failPoint = rule.substr(0, colon);
      try {
        // std::stoull throws on text with no leading digits, which the catch turns into a usage
        // error. It also reads only the leading digits, so "3x" counts as 3.
        o.failCall = std::stoull(rule.substr(colon + 1));
      } catch (const std::exception&) {
        return false;
      }
      // Calls are counted from 1, so N must be positive; zero is refused.
      if (o.failCall == 0) return false;
    } else if (o.script.empty() && !a.starts_with("--")) {
      o.script = a;
    } else {
      return false;
    }
  }
  // A run with flags only, e.g. "cardrun --trace", returns false and gets the usage line.
  return o.help || !o.script.empty();
}

constexpr char kUsage[] = "usage: cardrun SCRIPT [--trace] [--fail POINT:N]";

constexpr char kHelp[] =
    "Runs a card script (card-chip, boot-drivers, vm, in, out, api, config, ...) on a fresh headless\n"
    "machine and prints each line, then what the configuration calls answered, who owns the card's\n"
    "parts, the drivers' messages and the claims left; at the end the boot log, BLASTER and the\n"
    "card's registry values.\n"
    "  --trace         print the port accesses of each line\n"
    "  --fail POINT:N  make the Nth call through failure point POINT fail\n"
    "  --help, -h      print this and end\n";

// Uppercase hexadecimal with no prefix and no padding, e.g. 0x220 gives "220" and 5 gives "5".
std::string hex(std::uint32_t v) {
  std::ostringstream out;
  out << std::hex << std::uppercase << v;
  return out.str();
}

// Reads each driver instance's fields straight from VM memory at fixed offsets from its linear
// address. For wavecard: a word at 0x42 printed as its label, owner VMs at 0x24, 0x30 and 0x28,
// and the byte at 0xB4 choosing WSS or SB. For msuartio: a word at 0x06 and the owner at 0x18.
void printOwners() {
  for (const vmm::LinearAddr inst : wavecard::framework().instances()) {
    std::cout << "  wavecard " << hex(vmm::peek16(inst + 0x42)) << ": wave " << fe::vmName(vmm::peek32(inst + 0x24))
              << ", FM " << fe::vmName(vmm::peek32(inst + 0x30)) << ", registers of "
              << fe::vmName(vmm::peek32(inst + 0x28)) << ", board in "
              << (vmm::peek8(inst + 0xB4) != 0 ? "WSS" : "SB") << " mode\n";
  }
  for (const vmm::LinearAddr inst : uartio::framework().instances()) {
    std::cout << "  msuartio " << hex(vmm::peek16(inst + 0x06)) << ": " << fe::vmName(vmm::peek32(inst + 0x18)) << "\n";
  }
  int irqs = 0;
  // The IRQ and DMA totals are counted afresh after each command, so the claims line shows what is
  // still held at that point.
  for (int irq = 0; irq < 16; ++irq) irqs += vmm::irqVirtualized(irq) ? 1 : 0;
  int channels = 0;
  for (std::uint8_t ch = 0; ch < 8; ++ch) channels += vmm::channelVirtualized(ch) ? 1 : 0;
  std::cout << "  claims: " << vmm::installedIoHandlers() << " trapped ports, " << irqs << " virtualised IRQs, "
            << channels << " virtualised DMA channels\n";
  std::cout << "  memory: " << vmm::livePageAllocations() << " page blocks, " << vmm::liveSelectors() << " selectors\n";
}

// The configuration manager's results by name.
std::string configResultName(long long result) {
  // Unknown codes are printed as signed 32-bit decimal, so 0xFFFFFFFF shows as -1.
  switch (result) {
    case vmm::CR_SUCCESS: return "CR_SUCCESS";
    case vmm::CR_DEFAULT: return "CR_DEFAULT";
    case vmm::CR_FAILURE: return "CR_FAILURE";
    case vmm::CR_REGISTRY_ERROR: return "CR_REGISTRY_ERROR";
    case vmm::CR_DEVICE_NOT_THERE: return "CR_DEVICE_NOT_THERE";
    default: return std::to_string(static_cast<std::int32_t>(result));
  }
}

// What each configuration call since the last line answered: the starts of boot-drivers and
// the calls of config lines.
void printConfigResults(std::uint64_t& seen) {
  // seen holds the last sequence number printed. Entries at or below it are skipped, so each
  // command prints only the log entries made since the previous one.
  for (const auto& entry : px::eventLog().entries()) {
    if (entry.sequence <= seen) continue;
    seen = entry.sequence;
    if (entry.kind == "driver") {
      std::cout << "  config " << entry["name"] << " start: " << configResultName(entry.number("start")) << "\n";
    } else if (entry.kind == "config") {
      std::cout << "  config " << entry["device"] << " " << entry["call"] << ": " << configResultName(entry.number("result"))
                << "\n";
    }
  }
}

// seen counts the messages already printed for each named VM. A VM not seen before starts at 0, so
// all its messages print once.
void printMessages(std::map<std::string, std::size_t>& seen) {
  for (const auto& [name, vm] : fe::namedVms()) {
    const auto messages = vmm::shellMessages(vm);
    for (std::size_t i = seen[name]; i < messages.size(); ++i) std::cout << "  message to " << name << ": " << messages[i] << "\n";
    seen[name] = messages.size();
  }
}

// The trace is printed and then cleared, so each command shows only its own port accesses.
void printTrace() {
  auto& bus = px::hw::portBus();
  for (const auto& a : bus.trace()) {
    std::cout << "  " << (a.direction == px::hw::PortDirection::In ? "in  " : "out ") << hex(a.port) << " "
              << hex(a.value) << " (" << fe::vmName(a.vm) << ")\n";
  }
  bus.clearTrace();
}

void printSummary() {
  std::cout << "boot log:\n" << (vmm::bootLogText().empty() ? std::string("  (empty)\n") : vmm::bootLogText());
  const auto blaster = vmm::environmentString("BLASTER");
  std::cout << "BLASTER: " << (blaster ? *blaster : "(not set)") << "\n";
  for (const auto& [device, node] : fe::driverDeviceNodes()) {
    std::string key;
    // The driver's key gets "\\Config" appended. "Single Mode DMA" is printed as space-separated
    // hex bytes, or "(none)" when the value is absent.
    vmm::CM_Get_DevNode_Key(node, true, &key);
    const auto value = vmm::registryValue(key + "\\Config", "Single Mode DMA");
    std::cout << "registry " << device << " " << key << "\\Config\n  \"Single Mode DMA\": ";
    if (!value) {
      std::cout << "(none)\n";
      continue;
    }
    for (const auto b : *value) std::cout << hex(b) << " ";
    std::cout << "\n";
  }
}

}  // namespace

// Exits with 2 on a usage, file or parse error, 1 when a command fails, and 0 otherwise.
int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::cerr << kUsage << "\n";
    return 2;
  }
  if (options.help) {
    std::cout << kUsage << "\n" << kHelp;
    return 0;
  }
  std::ifstream in(options.script);
  if (!in) {
    std::cerr << "cardrun: cannot read " << options.script << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  const fe::Script script = fe::parseScript(text.str());
  if (!script.ok()) {
    for (const auto& e : script.errors) std::cerr << fe::describeLine(e.line, e.source, e.message) << "\n";
    return 2;
  }

  // The directory name carries the process ID, so simultaneous runs get separate machines.
  const auto machineDir = std::filesystem::temp_directory_path() / ("cardrun-" + std::to_string(::getpid()));
  int status = 0;
  {
    fe::registerPrograms();
    fe::SessionConfig config;
    config.machineDir = machineDir;
    fe::Session session(config);
    // The failure rule is armed once the session exists and before the first command runs.
    if (!options.failPoint.empty()) px::failures().arm(options.failPoint, px::FailureRule::nth(options.failCall));
    px::hw::portBus().setTracing(options.trace);
    fe::ScriptRunner runner(session);
    std::map<std::string, std::size_t> seen;
    std::uint64_t seenLog = 0;
    for (const auto& command : script.commands) {
      std::cout << "> " << command.source << "\n";
      // An empty reason means the command succeeded.
      const std::string why = runner.execute(command);
      // The reports run before the failure check, so a failing command still shows its trace,
      // results, owners and messages.
      if (options.trace) printTrace();
      printConfigResults(seenLog);
      printOwners();
      printMessages(seen);
      if (!why.empty()) {
        std::cout << "FAILED: " << fe::describeLine(command.line, command.source, why) << "\n";
        status = 1;
        // The first failing command ends the script, but the summary below is still printed.
        break;
      }
    }
    printSummary();
  }
  // The error_code overload keeps a failed removal from throwing or changing the exit status.
  std::error_code ignored;
  std::filesystem::remove_all(machineDir, ignored);
  return status;
}
