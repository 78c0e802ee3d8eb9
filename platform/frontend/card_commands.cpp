/*
 * Runs the card script commands against one CardMachine kept in the machine's state. A chip model
 * can be chosen only until bootDrivers builds the board. bootDrivers loads each registered driver
 * not yet loaded and gives it an ISA device node with a fixed resource allocation; VMs made by
 * newVm are then addressed by name for port access, device API calls, memory writes and checks,
 * and application or VM ends. Each command answers "" on success or a line saying what was wrong.
 * Port reads, driver starts, configuration calls and API calls are also added to the event log.
 */
#include "platform/frontend/card_commands.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/hw/board.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/vmm/configmg.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/devices.h"
#include "platform/vmm/drivers.h"
#include "platform/vmm/hooks.h"
#include "platform/vmm/iotrap.h"
#include "platform/vmm/shell.h"
#include "platform/vmm/vms.h"

#include <charconv>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace px::frontend {

namespace {

// Reserved: vmNamed maps it to the system VM, and newVm refuses it.
constexpr const char* kSystemVm = "SYS";

struct CardMachine {
  // Used only when bootDrivers makes the board; chooseChip refuses changes once the board exists.
  hw::ChipModel chip = hw::ChipModel::Chip82C929;
  std::unique_ptr<hw::Board> board;
  std::map<std::string, vmm::VmHandle> vms;
  std::map<std::string, vmm::DevNode> nodes;  // by driver name
};

CardMachine& card() { return machine().state<CardMachine>(); }

// Splits on whitespace; blank text gives no words.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A hex number ("388", "0x388") up to `max`.
std::optional<std::uint32_t> hexNumber(std::string_view text, std::uint32_t max) {
  // The prefix is dropped only when digits follow, so a bare "0x" parses "0" and then fails the
  // end check.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // Rejects empty text, trailing junk ("38G"), overflow, and values above max.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::optional<vmm::VmHandle> vmNamed(const std::string& name) {
  if (name == kSystemVm) return vmm::Get_Sys_VM_Handle();
  const auto& vms = card().vms;
  const auto it = vms.find(name);
  if (it == vms.end()) return std::nullopt;
  return it->second;
}

using vmm::dmaChannel;
using vmm::ioRange;
using vmm::irqLine;

// The allocation the configuration manager makes for the default card's nodes.
vmm::LogicalConfiguration allocationFor(vmm::DeviceNodeKind kind) {
  // A MIDI port node gets ports 0x330 to 0x331 and IRQ 9; every other node kind gets the full
  // list.
  if (kind == vmm::DeviceNodeKind::MidiPort) return {{ioRange(0x330, 2), irqLine(9)}};
  return {{ioRange(0x530, 8), ioRange(0x220, 16), ioRange(0x388, 4), ioRange(0xF8D, 7), irqLine(5), irqLine(7),
           dmaChannel(1), dmaChannel(0)}};
}

std::string chooseChip(const std::string& model) {
  auto& c = card();
  if (c.board) return "the card is in the machine already";
  if (model == "82C924") {
    c.chip = hw::ChipModel::Chip82C924;
  } else if (model == "82C929") {
    c.chip = hw::ChipModel::Chip82C929;
  } else {
    return "no chip model " + model + " (82C924 or 82C929)";
  }
  return "";
}

std::string bootDrivers() {
  auto& c = card();
  if (!c.board) {
    hw::BoardConfig config;
    config.chip = c.chip;
    c.board = std::make_unique<hw::Board>(hw::portBus(), hw::irqLines(), config);
  }
  int index = 0;
  for (const auto& driver : vmm::registeredDrivers()) {
    if (vmm::deviceLoaded(driver.name)) continue;
    if (!vmm::loadDevice(driver.ddb())) return "cannot load " + driver.name;
    // index counts drivers loaded in this call. The class key keeps what follows the 11-character
    // root prefix, so the first driver gets "Enum\...\0000" and "...\MEDIA\0000".
    const std::string key = "Root\\TARVO\\000" + std::to_string(index++);
    const vmm::DevNode node = vmm::createDevNode(vmm::BusType_ISA, "Enum\\" + key, "System\\CurrentControlSet\\Services\\Class\\MEDIA\\" + key.substr(11));
    // Order: the allocation is set, PnP_New_DevNode is sent with the node in EBX, the node is
    // recorded, and only then is CONFIG_START asked for.
    vmm::setAllocatedLogConf(node, allocationFor(driver.node));
    vmm::ClientRegs regs;
    regs.ebx = node;
    vmm::sendControl(driver.name, vmm::PnP_New_DevNode, regs);
    c.nodes[driver.name] = node;
    const std::uint32_t result = vmm::configureDevNode(node, vmm::CONFIG_START, 0, 0);
    eventLog().add("driver", {{"name", driver.name}, {"start", static_cast<unsigned long>(result)}});
    // A failing start ends the loop; drivers already loaded stay loaded and their nodes stay
    // recorded.
    if (result != vmm::CR_SUCCESS) return driver.name + ": CONFIG_START answered " + std::to_string(static_cast<int>(result));
  }
  return "";
}

std::string newVm(const std::string& name) {
  if (name == kSystemVm || card().vms.count(name)) return "a VM called " + name + " exists already";
  const auto vm = vmm::createDosVm();
  if (!vm) return "the VM could not be made";
  card().vms[name] = *vm;
  return "";
}

std::string portAccess(const ScriptCommand& c, bool output) {
  const auto w = words(c.word);
  // In takes 2 or 3 words, Out exactly 3, so value is always set on the output path.
  if (w.size() < 2 || w.size() > 3 || (output && w.size() != 3)) {
    return output ? "needs NAME PORT VALUE" : "needs NAME PORT [EXPECTED]";
  }
  const auto vm = vmNamed(w[0]);
  if (!vm) return "no VM called " + w[0];
  const auto port = hexNumber(w[1], 0xFFFF);
  if (!port) return "bad port " + w[1];
  std::optional<std::uint32_t> value;
  // The third word is parsed only when present, as a byte up to 0xFF.
  if (w.size() == 3 && !(value = hexNumber(w[2], 0xFF))) return "bad byte " + w[2];
  if (output) {
    vmm::vmOut8(*vm, static_cast<vmm::Port>(*port), static_cast<std::uint8_t>(*value));
    return "";
  }
  const std::uint8_t got = vmm::vmIn8(*vm, static_cast<vmm::Port>(*port));
  // Each read is logged before it is compared, so a mismatch still leaves an entry.
  eventLog().add("vmin", {{"vm", w[0]}, {"port", static_cast<unsigned long>(*port)}, {"value", static_cast<unsigned long>(got)}});
  if (value && got != *value) {
    std::ostringstream why;
    why << std::hex << std::uppercase << "read " << unsigned(got) << ", expected " << *value;
    return why.str();
  }
  return "";
}

std::string endApp(const std::string& name) {
  const auto vm = vmNamed(name);
  if (!vm) return "no VM called " + name;
  vmm::ClientRegs regs;
  regs.ebx = *vm;
  // EBX carries the VM handle, as for the node in bootDrivers.
  vmm::callEndV86App(*vm, regs);
  return "";
}

std::string endVm(const std::string& name) {
  const auto it = card().vms.find(name);
  // Only VMs made by newVm are in the map, so SYS is refused here.
  if (it == card().vms.end()) return "no DOS VM called " + name;
  vmm::destroyVm(it->second);
  card().vms.erase(it);
  return "";
}

std::string configure(const std::string& text) {
  const auto w = words(text);
  if (w.size() != 2) return "needs DEVICE stop|test|suspend|resume";
  const auto it = card().nodes.find(w[0]);
  if (it == card().nodes.end()) return "no device node of " + w[0];
  std::uint32_t function = 0;
  std::uint32_t subfunction = 0;
  if (w[1] == "stop") {
    function = vmm::CONFIG_STOP;
  } else if (w[1] == "test") {
    function = vmm::CONFIG_TEST;
  } else if (w[1] == "suspend") {
    function = vmm::CONFIG_APM;
    subfunction = 5;
  } else if (w[1] == "resume") {
    function = vmm::CONFIG_APM;
    subfunction = 6;
  } else {
    return "unknown configuration call " + w[1];
  }
  // The answer is logged but never turned into an error: this command answers "" whatever the
  // configuration manager says.
  const std::uint32_t result = vmm::configureDevNode(it->second, function, subfunction, 0);
  eventLog().add("config", {{"device", w[0]}, {"call", w[1]}, {"result", static_cast<unsigned long>(result)}});
  return "";
}

// A register of the client set by name: 32-bit (EAX), 16-bit (AX) or a segment (ES).
struct RegisterRef {
  std::uint32_t* full = nullptr;
  std::uint16_t* segment = nullptr;
  bool wide = false;
};

std::optional<RegisterRef> registerNamed(vmm::ClientRegs& r, std::string name) {
  // Upper-cased first, so "eax" and "Ax" are accepted.
  for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::map<std::string, std::uint32_t*> general{{"AX", &r.eax}, {"BX", &r.ebx}, {"CX", &r.ecx}, {"DX", &r.edx},
                                                       {"SI", &r.esi}, {"DI", &r.edi}, {"BP", &r.ebp}, {"SP", &r.esp}};
  const std::map<std::string, std::uint16_t*> segments{{"ES", &r.es}, {"DS", &r.ds}, {"SS", &r.ss}, {"CS", &r.cs}};
  // "EAX" gives the whole eax; "AX" gives the same eax but only its low 16 bits. "ES" has two
  // letters, so it falls through to the segments.
  if (name.size() == 3 && name[0] == 'E' && general.count(name.substr(1))) return RegisterRef{general.at(name.substr(1)), nullptr, true};
  if (general.count(name)) return RegisterRef{general.at(name), nullptr, false};
  if (segments.count(name)) return RegisterRef{nullptr, segments.at(name), false};
  return std::nullopt;
}

std::uint32_t readRegister(const RegisterRef& ref) {
  if (ref.segment) return *ref.segment;
  // A 16-bit name reads the low half: eax 0x12345678 as AX is 0x5678.
  return ref.wide ? *ref.full : (*ref.full & 0xFFFF);
}

void writeRegister(const RegisterRef& ref, std::uint32_t value) {
  if (ref.segment) {
    *ref.segment = static_cast<std::uint16_t>(value);
  } else if (ref.wide) {
    *ref.full = value;
  } else {
    *ref.full = (*ref.full & 0xFFFF0000u) | (value & 0xFFFF);
  }
}

// "AX=1F" gives ("AX", 0x1F); no '=' or bad hex gives nullopt. The name is checked later, by
// registerNamed.
std::optional<std::pair<std::string, std::uint32_t>> assignment(const std::string& word) {
  const auto eq = word.find('=');
  if (eq == std::string::npos) return std::nullopt;
  const auto value = hexNumber(word.substr(eq + 1), 0xFFFFFFFF);
  if (!value) return std::nullopt;
  return std::make_pair(word.substr(0, eq), *value);
}

// Form: NAME DEVICE G.F, then register settings, then optionally "->" with expectations. Settings
// fill a fresh ClientRegs; expectations are carry, nocarry or REG=value, checked against the
// returned registers, and the first mismatch is answered.
std::string callApi(const std::string& text) {
  const auto w = words(text);
  if (w.size() < 3) return "needs NAME DEVICE G.F";
  const auto vm = vmNamed(w[0]);
  if (!vm) return "no VM called " + w[0];
  if (!vmm::deviceLoaded(w[1])) return "no device " + w[1];
  const auto dot = w[2].find('.');
  const auto group = dot == std::string::npos ? std::nullopt : hexNumber(w[2].substr(0, dot), 0xFF);
  const auto function = dot == std::string::npos ? std::nullopt : hexNumber(w[2].substr(dot + 1), 0xFF);
  if (!group || !function) return "bad function " + w[2] + " (G.F)";
  vmm::ClientRegs regs;
  std::size_t i = 3;
  for (; i < w.size() && w[i] != "->"; ++i) {
    const auto a = assignment(w[i]);
    const auto ref = a ? registerNamed(regs, a->first) : std::nullopt;
    if (!ref) return "bad register setting " + w[i];
    writeRegister(*ref, a->second);
  }
  vmm::ClientRegs out = vmm::api(*vm, w[1], static_cast<std::uint8_t>(*group), static_cast<std::uint8_t>(*function), regs);
  // Logged before the expectations are checked, so a failing check still leaves the call in the
  // log.
  eventLog().add("api", {{"vm", w[0]}, {"device", w[1]}, {"function", w[2]},
                         {"ax", static_cast<unsigned long>(out.ax())}, {"carry", out.carry()}});
  // ++i steps over "->"; without one, i passes the end and nothing is checked.
  for (++i; i < w.size(); ++i) {
    if (w[i] == "carry" || w[i] == "nocarry") {
      if (out.carry() != (w[i] == "carry")) return std::string("the carry flag is ") + (out.carry() ? "set" : "clear");
      continue;
    }
    const auto a = assignment(w[i]);
    const auto ref = a ? registerNamed(out, a->first) : std::nullopt;
    if (!ref) return "bad register expectation " + w[i];
    if (readRegister(*ref) != a->second) {
      std::ostringstream why;
      why << std::hex << std::uppercase << a->first << " is " << readRegister(*ref) << ", expected " << a->second;
      return why.str();
    }
  }
  return "";
}

// Bytes are hex pairs and may be split over words: "0A0B 0C" writes or expects three bytes.
std::string memory(const std::string& text, bool expect) {
  const auto w = words(text);
  if (w.size() < 3) return "needs NAME SEG:OFF HEX...";
  const auto vm = vmNamed(w[0]);
  if (!vm) return "no VM called " + w[0];
  const auto colon = w[1].find(':');
  const auto seg = colon == std::string::npos ? std::nullopt : hexNumber(w[1].substr(0, colon), 0xFFFF);
  const auto off = colon == std::string::npos ? std::nullopt : hexNumber(w[1].substr(colon + 1), 0xFFFF);
  if (!seg || !off) return "bad address " + w[1] + " (SEG:OFF)";
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 2; i < w.size(); ++i) {
    const std::string& hex = w[i];
    if (hex.size() % 2 != 0) return "bad bytes " + hex;
    for (std::size_t j = 0; j < hex.size(); j += 2) {
      const auto b = hexNumber(hex.substr(j, 2), 0xFF);
      if (!b) return "bad bytes " + hex;
      bytes.push_back(static_cast<std::uint8_t>(*b));
    }
  }
  // B800:0010 gives 0xB8010; FFFF:FFFF gives 0x10FFEF, which the 1 MB check below refuses.
  const std::uint32_t linear = *seg * 16u + *off;
  const auto span = vmm::linearBytes(vmm::vmMemoryBase(*vm) + linear, static_cast<std::uint32_t>(bytes.size()));
  // Refused when linearBytes finds no span or when the range runs past 1 MB.
  if (!span || linear + bytes.size() > 0x100000) return "the range is outside the VM's memory";
  if (!expect) {
    std::copy(bytes.begin(), bytes.end(), span->begin());
    return "";
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if ((*span)[i] != bytes[i]) {
      std::ostringstream why;
      // Only the first differing byte is named, by its index within the given bytes.
      why << std::hex << std::uppercase << "byte " << i << " is " << unsigned((*span)[i]) << ", expected " << unsigned(bytes[i]);
      return why.str();
    }
  }
  return "";
}

}  // namespace

std::string runCardCommand(const ScriptCommand& c) {
  switch (c.kind) {
    case CommandKind::CardChip: return chooseChip(c.word);
    case CommandKind::BootDrivers: return bootDrivers();
    case CommandKind::Vm: return newVm(c.word);
    case CommandKind::In: return portAccess(c, false);
    case CommandKind::Out: return portAccess(c, true);
    case CommandKind::EndApp: return endApp(c.word);
    case CommandKind::EndVm: return endVm(c.word);
    case CommandKind::Config: return configure(c.word);
    case CommandKind::Api: return callApi(c.word);
    case CommandKind::Mem: return memory(c.word, false);
    case CommandKind::ExpectMem: return memory(c.word, true);
    default: return "not a card command";
  }
}

void showShellMessagesAsBoxes() {
  // Shows each shell message in a box, with the exclamation icon when either flag bit of 0x30 is
  // set.
  vmm::setShellMessageObserver([](vmm::VmHandle, std::uint32_t flags, const std::string& text) {
    // The SHELL shows the box from its own task, so the VM that caused it runs on.
    scheduler().createTask("SHELL", [text, flags] {
      MessageBox(0, text.c_str(), nullptr, (flags & 0x30) != 0 ? MB_OK | MB_ICONEXCLAMATION : MB_OK);
      return 0;
    });
  });
}

// A copy of the named VMs, with SYS added.
std::map<std::string, vmm::VmHandle> namedVms() {
  auto vms = card().vms;
  vms[kSystemVm] = vmm::Get_Sys_VM_Handle();
  return vms;
}

// 0 is "none", the end marker is "ended", a known VM gets its name, and any other handle is shown
// in hex.
std::string vmName(vmm::VmHandle vm) {
  if (vm == 0) return "none";
  if (vm == vmm::kVmMarkerNone) return "ended";
  for (const auto& [name, handle] : namedVms()) {
    if (handle == vm) return name;
  }
  std::ostringstream out;
  out << "VM " << std::hex << vm;
  return out.str();
}

// A copy, so callers cannot change the recorded nodes.
std::map<std::string, vmm::DevNode> driverDeviceNodes() { return card().nodes; }

}  // namespace px::frontend
