#include "platform/hw/board.h"

namespace px::hw {

namespace {

constexpr std::uint32_t kAutoSelAndCodecPorts = 8;
constexpr std::uint32_t kSbPorts = 16;

}  // namespace

Board::Board(PortBus& bus, IrqLines& lines, const BoardConfig& config) : config_(config) {
  config_.codec.base = static_cast<Port>(config_.autoSel.base + 4);
  PortBus* wssBus = &bus;
  PortBus* sbBus = &bus;
  if (config_.routeByMode && config_.chip) {
    wssGate_ = std::make_unique<Gate>();
    wssGate_->open = &wssOpen_;
    sbGate_ = std::make_unique<Gate>();
    sbGate_->open = &sbOpen_;
    wssBus = &wssGate_->inner;
    sbBus = &sbGate_->inner;
    wssClaim_ = bus.claim(config_.autoSel.base, kAutoSelAndCodecPorts, *wssGate_, "board: AutoSel and CODEC");
    sbClaim_ = bus.claim(config_.sb.base, kSbPorts, *sbGate_, "board: SB DSP");
  }
  autoSel_ = std::make_unique<AutoSelBlock>(*wssBus, config_.autoSel);
  codec_ = std::make_unique<Codec>(*wssBus, config_.codec, IrqLine(&lines, config_.codecIrq));
  sb_ = std::make_unique<SbDsp>(*sbBus, config_.sb, IrqLine(&lines, config_.sbIrq));
  opl3_ = std::make_unique<Opl3>(bus, config_.opl3, IrqLine(&lines, config_.codecIrq));
  mpu_ = std::make_unique<Mpu401>(bus, config_.mpu, IrqLine(&lines, config_.mpuIrq));
  control_ = std::make_unique<BoardControl>(bus, config_.control);
  pic_ = std::make_unique<Pic8259Pair>(bus, lines);
  if (config_.chip) {
    const Port chipPort = *config_.chip == ChipModel::Chip82C929 ? kChip929ConfigPort : config_.chipPort;
    chip_ = std::make_unique<ControllerChip>(
        bus, *config_.chip, chipPort,
        powerOnChipRegisters(*config_.chip, config_.autoSel.base, config_.sb.base, config_.control.base, config_.mpu.base));
    chip_->setOnRegisterWrite([this] { route(); });
  }
  route();
}

Board::~Board() {
  if (chip_) chip_->setOnRegisterWrite(nullptr);
}

void Board::route() {
  if (!chip_ || !config_.routeByMode) {
    wssOpen_ = sbOpen_ = true;
    return;
  }
  wssOpen_ = chip_->decode().codecDecoded();
  sbOpen_ = chip_->decode().sbDecoded();
}

}  // namespace px::hw
