// chipinit: runs CHIPINIT on a fresh machine's card (the default board, or the chip chosen)
// and shows the chip's registers before and after. Options: --chip 29|24|none (default 29),
// --port P (the 82C924's configuration port, hex; default 0xF8D), --trace (print every port
// access).
#include "drivers/chipinit/chipinit.h"
#include "drivers/chipinit/port_option.h"
#include "platform/core/machine.h"
#include "platform/hw/board.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The defaults describe a board with an 82C929 at 0xF8D. The port is given to the board for either
// chip model.
struct Options {
  std::string chip = "29";
  unsigned port = 0xF8D;
  bool trace = false;
  bool help = false;
};

constexpr char kUsage[] = "usage: chipinit [--chip 29|24|none] [--port HEX] [--trace]";

constexpr char kHelp[] =
    "Runs CHIPINIT on a fresh machine's card and shows the controller chip's registers before and after.\n"
    "  --chip 29|24|none  the chip on the card (default 29)\n"
    "  --port HEX         the 24's configuration port (default F8D)\n"
    "  --trace            print every port access\n";

// Empty when the command line is good, else the one line to print.
std::string parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option with nothing after it fails the `i + 1 < argc` test and falls through to the usage
    // line.
    if (arg == "--chip" && i + 1 < argc) {
      options.chip = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      const std::string text = argv[++i];
      const auto port = chipinit::ParsePortOption(text);
      // Text that is not hexadecimal, or not a searched port such as 300, is refused, and the
      // accepted ports are named.
      if (!port) return "chipinit: bad --port value \"" + text + "\" (one of " + chipinit::PortOptionChoices() + ")";
      options.port = *port;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else {
      return kUsage;
    }
  }
  // --chip is checked only after the whole line is read, so a later --chip overrides an earlier
  // one. A bad value gives the usage line even with --help.
  return options.chip == "29" || options.chip == "24" || options.chip == "none" ? "" : kUsage;
}

void printRegisters(const char* when, const px::hw::ControllerChip& chip) {
  std::printf("%s:", when);
  for (auto value : chip.registers()) std::printf(" %02X", value);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const std::string error = parse(argc, argv, options);
  // Parse errors exit with 2 before any machine is set up.
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s\n%s", kUsage, kHelp);
    return 0;
  }
  px::MachineConfig config;
  // The machine keeps its files in the system temporary directory.
  config.directory = std::filesystem::temp_directory_path();
  px::machine().reset(config);
  auto& bus = px::hw::portBus();
  // Tracing is switched on before the board is built, so any access made while it is built is
  // recorded too.
  bus.setTracing(options.trace);

  px::hw::BoardConfig board;
  if (options.chip == "none") {
    // The board is built without a chip, and no register lines are printed.
    board.chip.reset();
  } else {
    board.chip = options.chip == "29" ? px::hw::ChipModel::Chip82C929 : px::hw::ChipModel::Chip82C924;
    // ParsePortOption has already limited the value to a searched port, so it fits the narrower
    // Port type.
    board.chipPort = static_cast<px::hw::Port>(options.port);
  }
  auto card = std::make_unique<px::hw::Board>(bus, px::hw::irqLines(), board);
  // This raw pointer into the card stays valid only until card.reset below.
  const px::hw::ControllerChip* chip = card->chip();
  if (chip) {
    std::printf("chip %s at %03X\n", options.chip.c_str(), chip->configPort());
    printRegisters("before", *chip);
  } else {
    std::printf("no chip\n");
  }

  px::dos::DosSession session;
  // CHIPINIT runs against this bus and board, and its return value becomes the tool's exit code.
  const int code = px::dos::runDosProgram(session, &chipinit::chipinitMain);

  // The padded "after " lines its register bytes up under those of "before:".
  if (chip) printRegisters("after ", *chip);
  // Each recorded access is printed after the register lines, as direction, port and value in hex.
  for (const auto& a : bus.trace()) {
    std::printf("%s %03X %02X\n", a.direction == px::hw::PortDirection::In ? "in " : "out", a.port, a.value);
  }
  // The card is released before the machine it was built on shuts down.
  card.reset();
  px::machine().shutdown();
  return code;
}
