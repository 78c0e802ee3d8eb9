// The sound card on the bus, as the drivers find it: the controller chip, the AutoSel block
// with the CODEC, the OPL3, the SB-compatible DSP, the MPU-401 port, the control interface
// and the two 8259s. Default card: chip 0x29 at 0xF8D; AutoSel 0x530 (CODEC 0x534); OPL3
// 0x388; SB 0x220; MPU 0x330; control 0x354; CODEC IRQ 7, SB IRQ 5, MPU IRQ 9.
//
// With `routeByMode` the chip's mode decides who answers: in WSS mode (CHIP_CFG1 bit 7) the
// AutoSel block and the CODEC, in SB mode the DSP; the other ports float. The devices keep
// their state while not decoded. Without a chip everything answers. Ports stay where the
// configuration puts them.
#pragma once

#include "platform/hw/boardctl.h"
#include "platform/hw/chip.h"
#include "platform/hw/codec.h"
#include "platform/hw/codecautosel.h"
#include "platform/hw/irq.h"
#include "platform/hw/mpu401.h"
#include "platform/hw/opl3.h"
#include "platform/hw/pic.h"
#include "platform/hw/portbus.h"
#include "platform/hw/sbdsp.h"

#include <memory>
#include <optional>

namespace px::hw {

struct BoardConfig {
  std::optional<ChipModel> chip = ChipModel::Chip82C929;
  Port chipPort = 0xF8D;  // the 82C924's configuration port (the 82C929 is always at 0xF8D)
  AutoSelBlock::Config autoSel{};
  Codec::Config codec{};  // its base follows the AutoSel base + 4
  Opl3::Config opl3{};
  SbDsp::Config sb{};
  Mpu401::Config mpu{};
  BoardControl::Config control{};
  int codecIrq = 7;
  int sbIrq = 5;
  int mpuIrq = 9;
  bool routeByMode = true;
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
  bool wssDecoded() const { return wssOpen_; }
  bool sbDecoded() const { return sbOpen_; }

 private:
  // A port range on the board's bus that forwards to a device sitting on its own bus while
  // the gate is open and floats otherwise.
  struct Gate {
    PortBus inner;
    bool* open = nullptr;
    std::uint8_t readPort(Port port) { return *open ? inner.in8(port) : kFloatingByte; }
    void writePort(Port port, std::uint8_t value) {
      if (*open) inner.out8(port, value);
    }
  };

  void route();

  BoardConfig config_;
  bool wssOpen_ = true;
  bool sbOpen_ = true;
  std::unique_ptr<Gate> wssGate_;
  std::unique_ptr<Gate> sbGate_;
  std::unique_ptr<ControllerChip> chip_;
  std::unique_ptr<AutoSelBlock> autoSel_;
  std::unique_ptr<Codec> codec_;
  std::unique_ptr<Opl3> opl3_;
  std::unique_ptr<SbDsp> sb_;
  std::unique_ptr<Mpu401> mpu_;
  std::unique_ptr<BoardControl> control_;
  std::unique_ptr<Pic8259Pair> pic_;
  PortClaim wssClaim_;
  PortClaim sbClaim_;
};

}  // namespace px::hw
