// The ring-0 registry is kept in the machine and read back by the next machine on it.
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/testing/fixture.h"
#include "platform/vmm/registry.h"

#include <fstream>
#include <sstream>

namespace px::vmm {
namespace {

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RegistryFileTest : public px::testing::MachineTest {
 protected:
  std::filesystem::path file() const { return hostPath("C/WINDOWS/SYSTEM.DAT"); }
  // A new machine on the same folder, as the next run would make.
  void restart() { machine().reset(machine().config()); }
};

TEST_F(RegistryFileTest, KeysAndValuesSurviveIntoTheNextMachine) {
  HKEY key = 0;
  ASSERT_EQ(_RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\Tarvo\\Card", &key), ERROR_SUCCESS);
  const std::uint8_t odd[] = {0x00, 0x25, 0x3D, 0x5D, 0xFF};  // bytes the file escapes or writes in hex
  ASSERT_EQ(_RegSetValueEx(key, "Odd=Name [1]", REG_BINARY, odd, sizeof odd), ERROR_SUCCESS);
  ASSERT_EQ(_RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_NE(readText(file()).find("[SOFTWARE\\TARVO\\CARD]"), std::string::npos);

  restart();
  EXPECT_TRUE(registryKeyExists("SOFTWARE\\Tarvo\\card"));
  auto value = registryValue("Software\\Tarvo\\Card", "odd=name [1]");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, std::vector<std::uint8_t>(std::begin(odd), std::end(odd)));

  ASSERT_EQ(_RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Tarvo"), ERROR_SUCCESS);
  restart();
  EXPECT_FALSE(registryKeyExists("Software\\Tarvo"));
  EXPECT_TRUE(registryKeyExists("Software"));
}

TEST_F(RegistryFileTest, AFileThatCannotBeReadIsLeftAsItIs) {
  const std::string damaged = "PXREG95 1\n[SOFTWARE]\nNAME=3:ZZ\n";
  std::ofstream(file(), std::ios::binary) << damaged;
  restart();
  HKEY key = 0;
  ASSERT_EQ(_RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\New", &key), ERROR_SUCCESS);
  const std::uint8_t one = 1;
  EXPECT_EQ(_RegSetValueEx(key, "V", REG_BINARY, &one, 1), ERROR_SUCCESS);  // in memory
  EXPECT_EQ(readText(file()), damaged);
  bool logged = false;
  for (const auto& e : eventLog().ofKind("registry"))
    if (e["call"] == "load" && e.number("line") == 3) logged = true;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace px::vmm
