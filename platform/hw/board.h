// The sound card on the bus, as the drivers find it: the controller chip, the AutoSel block
// with the CODEC, the OPL3, the SB-compatible DSP, the MPU-401 port, the control interface,
// and the machine's two 8259s and two 8237s. Default card: chip 0x29 at 0xF8D powering on in
// SB mode with AutoSel 0x530 (CODEC 0x534), SB 0x220 on IRQ 5 and DMA 1, MPU 0x330 without
// an IRQ, control 0x354; OPL3 0x388.
//
// The board follows its chip: the chip's registers decide where the AutoSel block and CODEC,
// the DSP, the MPU-401 port and the control interface answer, and which mode is on (in WSS
// mode the AutoSel block and the CODEC answer, in SB mode the DSP; the other function's
// ports float). CHIP_CFG3 in SB mode wires the DSP's IRQ, CHIP_CFG6 the MPU's IRQ; the AutoSel
// configuration register wires the CODEC's (and the OPL3's) IRQ and the CODEC's DMA channel.
// What is not programmed answers nothing: an IRQ code of none, or a line the slot cannot
// drive, leaves the device unwired. The devices keep their state while they are not decoded
// or move. A board without a chip has its functions where the configuration puts them, all
// answering, the DSP and MPU on the configured lines.
#pragma once

#include "platform/hw/boardctl.h"
#include "platform/hw/chip.h"
#include "platform/hw/codec.h"
#include "platform/hw/codecautosel.h"
#include "platform/hw/dma.h"
#include "platform/hw/irq.h"
#include "platform/hw/mpu401.h"
#include "platform/hw/opl3.h"
#include "platform/hw/pic.h"
#include "platform/hw/portbus.h"
#include "platform/hw/sbdsp.h"

#include <memory>
#include <optional>
#include <string>

namespace px::hw {

struct BoardConfig {
  std::optional<ChipModel> chip = ChipModel::Chip82C929;
  Port chipPort = 0xF8D;  // the 82C924's configuration port (the 82C929 is always at 0xF8D)
  // Where the chip's power-on values put the functions (the bases of the device configs).
  AutoSelBlock::Config autoSel{};
  Codec::Config codec{};  // its base follows the AutoSel base + 4
  Opl3::Config opl3{};
  SbDsp::Config sb{};
  Mpu401::Config mpu{};
  BoardControl::Config control{};
  // CHIP_CFG1 bit 7 at power-on: SB mode, the state DOS programs find.
  BoardMode powerOnMode = BoardMode::SB;
  // The DSP's and the MPU's lines on a board without a chip.
  int sbIrq = 5;
  int mpuIrq = 9;
};

class Board {
 public:
  Board(PortBus& bus, IrqLines& lines, const BoardConfig& config = {});
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  ControllerChip* chip() { return chip_.get(); }
  AutoSelBlock& autoSel() { return *autoSel_; }
  Codec& codec() { return *codec_; }
  Opl3& opl3() { return *opl3_; }
  SbDsp& sb() { return *sb_; }
  Mpu401& mpu() { return *mpu_; }
  BoardControl& control() { return *control_; }
  Pic8259Pair& pic() { return *pic_; }
  Dma8237Pair& dma() { return *dma_; }
  bool wssDecoded() const { return wss_.open; }
  bool sbDecoded() const { return sbRelay_.open; }
  // Where a function answers now (nothing when its ports are not decoded or taken).
  std::optional<Port> autoSelAt() const { return wss_.answeringAt(); }
  std::optional<Port> sbAt() const { return sbRelay_.answeringAt(); }
  std::optional<Port> mpuAt() const { return mpuRelay_.answeringAt(); }
  std::optional<Port> controlAt() const { return controlRelay_.answeringAt(); }
  // The lines the devices are wired to (-1: none).
  int codecIrq() const { return codecIrq_.number(); }
  int sbIrq() const { return sbIrq_.number(); }
  int mpuIrq() const { return mpuIrq_.number(); }

 private:
  // A function's ports as the chip decodes them: a range on the machine's bus, wherever the
  // chip puts it, that forwards to the device sitting at its own base on an inner bus while
  // the function is decoded, and floats otherwise.
  struct Relay {
    PortBus inner;
    PortBus* outer = nullptr;
    std::string owner;
    Port innerBase = 0;
    std::uint32_t count = 0;
    Port outerBase = 0;
    bool open = true;
    PortClaim claim;

    std::uint8_t readPort(Port port) { return open ? inner.in8(port - outerBase + innerBase) : kFloatingByte; }
    void writePort(Port port, std::uint8_t value) {
      if (open) inner.out8(port - outerBase + innerBase, value);
    }
    // Answers at `base` from now on (when no other device holds those ports).
    void place(Port base, bool decoded);
    std::optional<Port> answeringAt() const;
  };

  void route();
  void wireCodec();

  BoardConfig config_;
  Relay wss_;
  Relay sbRelay_;
  Relay mpuRelay_;
  Relay controlRelay_;
  IrqRoute codecIrq_;
  IrqRoute opl3Irq_;  // on the CODEC's line: the card's one IRQ
  IrqRoute sbIrq_;
  IrqRoute mpuIrq_;
  std::unique_ptr<ControllerChip> chip_;
  std::unique_ptr<AutoSelBlock> autoSel_;
  std::unique_ptr<Codec> codec_;
  std::unique_ptr<Opl3> opl3_;
  std::unique_ptr<SbDsp> sb_;
  std::unique_ptr<Mpu401> mpu_;
  std::unique_ptr<BoardControl> control_;
  std::unique_ptr<Pic8259Pair> pic_;
  std::unique_ptr<Dma8237Pair> dma_;
};

}  // namespace px::hw
