// Random and hostile script text through the reader, the field cursor and the variables:
// whatever the bytes, every call returns, within its buffers, in bounded time.
#include "install/engine/install_engine.h"
#include "install/profile/profile_reader.h"
#include "install/profile/tests/profile_test_files.h"
#include "install/script/script_tables.h"

#include "platform/testing/fixture.h"

#include <algorithm>

namespace install::profile {
namespace {

// Deterministic for each seed, so a failing seed reproduces. Each step advances a 32-bit linear
// congruential state and then appends either the raw byte in bits 8 to 15 or one table piece
// chosen by bits 16 and up. The loop stops only once the size is reached, so the text can run past
// it by the length of one piece.
std::string hostileText(unsigned seed, std::size_t size_bytes) {
  static const char* const kPieces[] = {"[", "]", "=", ",", "$", "$PATH.", "$COMMA$", "\r", "\n", "\r\n", "\"", "'",
                                        ";", "#", " ", "\t", "0x", "-", ".", "Archive", "[Archive]", "1=", ""};
  std::string text;
  unsigned state = seed;
  while (text.size() < size_bytes) {
    state = state * 1103515245u + 12345u;
    // Top four bits below 4 covers 4 of the 16 values, so roughly one step in four gives a raw
    // byte.
    if ((state >> 28) < 4) {
      text += static_cast<char>(state >> 8);
    } else {
      const char* piece = kPieces[(state >> 16) % std::size(kPieces)];
      // The empty piece becomes a NUL byte, since appending an empty C string would add nothing.
      text += *piece ? std::string(piece) : std::string(1, '\0');
    }
  }
  return text;
}

class ScriptRobustnessTest : public px::testing::MachineTest {};

TEST_F(ScriptRobustnessTest, HostileScriptsNeverBreakTheReader) {
  // The main option's path holds $PATH.MAIN$ itself, so expanding it must not feed back into
  // itself.
  const script::OptionTable options{{1, "main", "", script::OptionType::Default, "C:\\$PATH.MAIN$$", ""}};
  for (unsigned seed = 1; seed <= 61; ++seed) {
    // The last text is a 40 KB [Archive] section whose lines are all hostile but whole.
    std::string text = (seed % 3 == 0 ? "[Archive]\r\n" : "") + hostileText(seed, 200 + seed * 997);
    if (seed == 61) {
      text = "[Archive]\r\n";
      while (text.size() < 40 * 1024) text += "1=" + std::string(30, 'D') + ",..\\EVIL.ARJ,C:EVIL,,\\EVIL,9\r\n";
    }
    install::testing::writeText(hostPath("C/SETUP/INSTALL.INI"), text);
    ProfileReader reader;
    for (const std::string& line : reader.ReadProfileSectionLines("Archive", "C:\\SETUP\\INSTALL.INI")) {
      const auto entry = engine::ParseArchiveEntry(line);
      EXPECT_LE(entry.disk.size(), 19u);
      EXPECT_LE(script::ExpandVariables(line, options, "English").size(), script::kExpandedTextChars);
    }
    if (seed == 61) {
      const auto lines = reader.ReadProfileSectionLines("Archive", "C:\\SETUP\\INSTALL.INI");
      // Every line ends in \n, and the [Archive] header line is not one of the section's lines.
      EXPECT_EQ(lines.size(), static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') - 1));
      for (const std::string& line : lines) EXPECT_EQ(engine::ParseArchiveEntry(line).size_bytes, 9);
    }
    EXPECT_LE(reader.ReadProfileSection("Archive", "1", "d", 64, "C:\\SETUP\\INSTALL.INI").size(), 63u);
    script::OptionTable table;
    script::LoadInstallOptions({reader, "C:\\SETUP\\INSTALL.INI"}, table);
    EXPECT_LE(table.size(), 9u);
    // Every file slot is back after the reads, so no read leaves a slot open.
    EXPECT_EQ(reader.slots().freeSlots(), kFileSlotCount);
  }
}

}  // namespace
}  // namespace install::profile
