/*
 * Builds the sound card's devices and keeps their ports, IRQs and DMA in step with the controller
 * chip. Relayed devices sit at their own bases on inner buses. Each relay claims a range on the
 * machine bus wherever the chip decodes its function, and maps ports inward. The constructor hooks
 * chip register writes to route() and AutoSel configuration writes to wireCodec(), then routes
 * once. The destructor unhooks both callbacks, since they capture the board.
 */
#include "platform/hw/board.h"

namespace px::hw {

namespace {

constexpr std::uint32_t kBoardWssPorts = 8;
constexpr std::uint32_t kBoardSbPorts = 16;
constexpr std::uint32_t kBoardMpuPorts = 2;
constexpr std::uint32_t kBoardControlPorts = 3;

// The power-on registers with the board in WSS mode instead: CHIP_CFG1 bit 7 and the WSS
// value of CHIP_CFG3 (0xF0, the SB base bit, bit 0, bit 1 on the 0x29 model).
ChipRegisters inWssMode(ChipModel model, ChipRegisters r) {
  r[0] = static_cast<std::uint8_t>(r[0] | 0x80);
  // Only bit 2 of the old CHIP_CFG3 survives; the rest is the WSS pattern.
  r[2] = static_cast<std::uint8_t>(0xF0 | (r[2] & 0x04) | 0x01 | (model == ChipModel::Chip82C929 ? 0x02 : 0x00));
  return r;
}

}  // namespace

void Board::Relay::place(Port base, bool decoded) {
  // The decode flag is recorded even when the claim below fails.
  open = decoded;
  // The same base with a live claim keeps that claim, so only the decode flag changes.
  if (claim.active() && base == outerBase) return;
  claim.release();
  outerBase = base;
  // A range running past the bus end stays unclaimed, and answeringAt then reports nothing.
  if (base + count > kPortCount) return;
  for (std::uint32_t p = base; p < base + count; ++p) {
    if (outer->claimed(p)) return;  // another device is there: this function answers nothing
  }
  claim = outer->claim(base, count, *this, owner);
}

std::optional<Port> Board::Relay::answeringAt() const {
  if (!open || !claim.active()) return std::nullopt;
  return outerBase;
}

Board::Board(PortBus& bus, IrqLines& lines, const BoardConfig& config)
    : config_(config), codecIrq_(lines), opl3Irq_(lines), sbIrq_(lines), mpuIrq_(lines) {
  // The CODEC's base is derived and overrides its config: AutoSel 0x530 gives 0x534.
  config_.codec.base = static_cast<Port>(config_.autoSel.base + 4);
  const auto relay = [&bus](Relay& r, const char* owner, Port base, std::uint32_t count) {
    r.outer = &bus;
    r.owner = owner;
    r.innerBase = base;
    r.count = count;
    // Each relay starts decoded at its configured base; route() then moves it to where the chip
    // puts it.
    r.place(base, true);
  };
  relay(wss_, "board: AutoSel and CODEC", config_.autoSel.base, kBoardWssPorts);
  relay(sbRelay_, "board: SB DSP", config_.sb.base, kBoardSbPorts);
  relay(mpuRelay_, "board: MPU-401", config_.mpu.base, kBoardMpuPorts);
  relay(controlRelay_, "board: control interface", config_.control.base, kBoardControlPorts);
  autoSel_ = std::make_unique<AutoSelBlock>(wss_.inner, config_.autoSel);
  codec_ = std::make_unique<Codec>(wss_.inner, config_.codec, IrqLine(&codecIrq_));
  sb_ = std::make_unique<SbDsp>(sbRelay_.inner, config_.sb, IrqLine(&sbIrq_));
  mpu_ = std::make_unique<Mpu401>(mpuRelay_.inner, config_.mpu, IrqLine(&mpuIrq_));
  control_ = std::make_unique<BoardControl>(controlRelay_.inner, config_.control);
  // The OPL3, the PICs and the DMA controllers sit directly on the machine bus, with no relay.
  opl3_ = std::make_unique<Opl3>(bus, config_.opl3, IrqLine(&opl3Irq_));
  pic_ = std::make_unique<Pic8259Pair>(bus, lines);
  dma_ = std::make_unique<Dma8237Pair>(bus);
  if (config_.chip) {
    const ChipModel model = *config_.chip;
    const Port chipPort = model == ChipModel::Chip82C929 ? kChip929ConfigPort : config_.chipPort;
    ChipRegisters powerOn =
        powerOnChipRegisters(model, config_.autoSel.base, config_.sb.base, config_.control.base, config_.mpu.base);
    if (config_.powerOnMode == BoardMode::WSS) powerOn = inWssMode(model, powerOn);
    chip_ = std::make_unique<ControllerChip>(bus, model, chipPort, powerOn);
    // The callback captures this, which is why the destructor clears it.
    chip_->setOnRegisterWrite([this] { route(); });
  }
  autoSel_->setOnConfiguration([this] { wireCodec(); });
  route();
}

Board::~Board() {
  // Clears both callbacks so neither can call into a destroyed board.
  if (chip_) chip_->setOnRegisterWrite(nullptr);
  autoSel_->setOnConfiguration(nullptr);
}

void Board::route() {
  if (chip_) {
    const BoardDecode d = chip_->decode();
    wss_.place(d.autoSelBase, d.codecDecoded());
    sbRelay_.place(d.sbBase, d.sbDecoded());
    // The MPU and control ranges are always decoded, at whatever bases the chip gives.
    mpuRelay_.place(d.mpuBase, true);
    controlRelay_.place(d.controlPort, true);
    // An IRQ the chip leaves unprogrammed maps to -1, leaving the device unwired.
    sbIrq_.connect(d.sbIrq.value_or(-1));
    mpuIrq_.connect(d.mpuIrq.value_or(-1));
  } else {
    sbIrq_.connect(config_.sbIrq);
    mpuIrq_.connect(config_.mpuIrq);
  }
  // Every reroute also rewires the CODEC and the OPL3 from the AutoSel configuration.
  wireCodec();
}

// The AutoSel configuration wires the CODEC and the OPL3 (they share the card's IRQ): the IRQ
// when the slot can drive that line, and the CODEC's playback DMA channel.
void Board::wireCodec() {
  const auto irq = autoSel_->codedIrq();
  const int line = irq && config_.autoSel.drivableIrqs.count(*irq) ? *irq : -1;
  codecIrq_.connect(line);
  opl3Irq_.connect(line);
  // With no coded DMA channel the CODEC is given -1.
  codec_->connectDma(dma_.get(), autoSel_->codedDma().value_or(-1));
}

}  // namespace px::hw
