// The FM reset heard on an outside OPL3 emulator (the Nuked OPL3 core of Debian's adplug): a
// note held on channel 0 and one on channel 8 both fall silent within a second of the reset's
// port writes.
#include "drivers/wavecard/codecio.h"

#include "drivers/wavecard/tests/cardtest.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef PX_HAVE_ADPLUG
#include <adplug/nemuopl.h>
#endif

namespace wavecard::testing {
namespace {

constexpr Port kOpl3 = 0x388;
constexpr int kRate = 44100;

struct Opl3Write {
  int bank;
  int reg;
  int value;
};

// The register writes of a port trace, decoded as the chip sees them.
std::vector<Opl3Write> decode(const std::vector<PortAccess>& trace) {
  std::vector<Opl3Write> out;
  int bank = 0;
  int reg = 0;
  for (const auto& a : trace) {
    if (a.direction != PortDirection::Out) continue;
    if (a.port == kOpl3 || a.port == kOpl3 + 2u) {
      bank = a.port == kOpl3 ? 0 : 1;
      reg = a.value;
    } else if (a.port == kOpl3 + 1u) {
      out.push_back({bank, reg, a.value});
    }
  }
  return out;
}

// A sustained sine on a channel: modulator silent, carrier at full level, fast attack,
// release rate 6.
std::vector<Opl3Write> heldNote(int channel, int modulator, int carrier) {
  std::vector<Opl3Write> w;
  for (int op : {modulator, carrier}) {
    w.push_back({0, 0x20 + op, 0x21});
    w.push_back({0, 0x60 + op, 0xF0});
    w.push_back({0, 0x80 + op, 0x06});
    w.push_back({0, 0xE0 + op, 0x00});
  }
  w.push_back({0, 0x40 + modulator, 0x3F});
  w.push_back({0, 0x40 + carrier, 0x00});
  w.push_back({0, 0xA0 + channel, 0x44});
  w.push_back({0, 0xC0 + channel, 0x30});
  w.push_back({0, 0xB0 + channel, 0x32});  // key on, block 4
  return w;
}

class Opl3EmulatorTest : public CardTest {
 protected:
  std::vector<Opl3Write> resetWrites() {
    bus().clearTrace();
    OPL3_Reset(io(), kOpl3);
    return decode(bus().trace());
  }
};

#ifdef PX_HAVE_ADPLUG

class Emulator {
 public:
  Emulator() : opl_(kRate) { opl_.init(); }
  void apply(const std::vector<Opl3Write>& writes) {
    for (const auto& w : writes) {
      opl_.setchip(w.bank);
      opl_.write(w.reg, w.value);
    }
    opl_.setchip(0);
  }
  // The level in dBFS of the last `tailMs` of `ms` rendered milliseconds.
  double render(int ms, int tailMs) {
    const int frames = kRate * ms / 1000;
    std::vector<short> buffer(static_cast<std::size_t>(frames) * 2);
    opl_.update(buffer.data(), frames);
    const std::size_t tail = static_cast<std::size_t>(kRate * tailMs / 1000) * 2;
    double sum = 0;
    for (std::size_t i = buffer.size() - tail; i < buffer.size(); ++i) sum += double(buffer[i]) * double(buffer[i]);
    const double rms = std::sqrt(sum / double(tail)) / 32768.0;
    return rms > 0 ? 20.0 * std::log10(rms) : -200.0;
  }

 private:
  CNemuopl opl_;
};

TEST_F(Opl3EmulatorTest, ResetSilencesNotesHeldOnChannelsZeroAndEight) {
  const auto reset = resetWrites();
  ASSERT_EQ(reset.size(), 69u);
  struct Row {
    int channel, modulator, carrier;
  };
  for (const Row& row : {Row{0, 0x00, 0x03}, Row{8, 0x12, 0x15}}) {
    SCOPED_TRACE(row.channel);
    Emulator emu;
    emu.apply(heldNote(row.channel, row.modulator, row.carrier));
    EXPECT_GT(emu.render(300, 100), -40.0) << "the note sounds";
    emu.apply(reset);
    EXPECT_LT(emu.render(1000, 100), -60.0) << "silent within a second of the reset";
  }
}

TEST_F(Opl3EmulatorTest, WithoutChannelEightsCarrierAndKeyTheNoteWouldKeepSounding) {
  // The fault this catches: a reset that stops at operator 0x54 and key-on 0xB7.
  std::vector<Opl3Write> shortReset;
  for (const auto& w : resetWrites()) {
    if (w.reg != 0x55 && w.reg != 0xB8) shortReset.push_back(w);
  }
  Emulator emu;
  emu.apply(heldNote(8, 0x12, 0x15));
  emu.render(300, 100);
  emu.apply(shortReset);
  EXPECT_GT(emu.render(1000, 100), -40.0);
}

#else

TEST_F(Opl3EmulatorTest, ResetSilencesNotesHeldOnChannelsZeroAndEight) {
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string(ci) == "true") FAIL() << "the OPL3 emulator of libadplug-dev is missing";
  GTEST_SKIP() << "libadplug-dev is not installed: the reset is checked by its port trace only";
}

#endif

}  // namespace
}  // namespace wavecard::testing
