// The boot log is kept in the machine as C:\BOOTLOG.TXT, appended to line by line.
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/testing/fixture.h"
#include "platform/vmm/shell.h"

#include <fstream>
#include <sstream>

namespace px::vmm {
namespace {

class BootLogFileTest : public px::testing::MachineTest {
 protected:
  std::string fileText() const {
    std::ifstream in(hostPath("C/BOOTLOG.TXT"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Opens, appends and closes around each line, so a failed open skips the append entirely; this
  // is how the IRQ line is kept out of the file.
  static void log(const std::string& line) {
    if (!bootLogOpen()) return;
    bootLogAppend(line);
    bootLogClose();
  }
};

TEST_F(BootLogFileTest, LinesAreAppendedToTheFileAsWrittenAndAFailedOpenWritesNothing) {
  log("TARVO: unable to allocate SB\n");
  failures().arm("vmm.bootlog.open", FailureRule::always());
  log("TARVO: unable to allocate IRQ\n");
  failures().clear();
  log("TARVO: unable to allocate DMA\n");
  // Only the SB and DMA lines appear: the armed failure made the middle open fail, and clearing it
  // lets the third open succeed again.
  EXPECT_EQ(fileText(), "TARVO: unable to allocate SB\nTARVO: unable to allocate DMA\n");
  EXPECT_EQ(bootLogText(), fileText());
}

}  // namespace
}  // namespace px::vmm
