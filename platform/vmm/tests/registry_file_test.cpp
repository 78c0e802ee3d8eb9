// The ring-0 registry is kept in the machine and read back by the next machine on it.
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/testing/fixture.h"
#include "platform/vmm/registry.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace px::vmm {
namespace {

std::string readText(const std::filesystem::path& file) {
  // Binary mode keeps CR bytes intact, so comparisons with saved text are byte for byte.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RegistryFileTest : public px::testing::MachineTest {
 protected:
  // Where the machine's C:\WINDOWS\SYSTEM.DAT lies on the host; each test here reads or writes it
  // directly.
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
  // The file already holds the upper-cased section header before any restart, so the change was
  // saved when it was made.
  EXPECT_NE(readText(file()).find("[SOFTWARE\\TARVO\\CARD]"), std::string::npos);

  restart();
  // Lookups after restart ignore case in key paths and value names, as the mixed spellings here
  // and below show.
  EXPECT_TRUE(registryKeyExists("SOFTWARE\\Tarvo\\card"));
  auto value = registryValue("Software\\Tarvo\\Card", "odd=name [1]");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, std::vector<std::uint8_t>(std::begin(odd), std::end(odd)));

  // Deleting the parent removes the Card subkey with it, and Software still existing after restart
  // shows only the named subtree went.
  ASSERT_EQ(_RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Tarvo"), ERROR_SUCCESS);
  restart();
  EXPECT_FALSE(registryKeyExists("Software\\Tarvo"));
  EXPECT_TRUE(registryKeyExists("Software"));
}

TEST_F(RegistryFileTest, AFileThatCannotBeReadIsLeftAsItIs) {
  // The third line is one the loader rejects; the check below finds that line number in the
  // registry event log.
  const std::string damaged = "PXREG95 1\n[SOFTWARE]\nNAME=3:ZZ\n";
  std::ofstream(file(), std::ios::binary) << damaged;
  restart();
  HKEY key = 0;
  ASSERT_EQ(_RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\New", &key), ERROR_SUCCESS);
  const std::uint8_t one = 1;
  EXPECT_EQ(_RegSetValueEx(key, "V", REG_BINARY, &one, 1), ERROR_SUCCESS);  // in memory
  // After a failed load, changes stay in memory only, so the file still holds exactly the damaged
  // text.
  EXPECT_EQ(readText(file()), damaged);
  bool logged = false;
  for (const auto& e : eventLog().ofKind("registry"))
    if (e["call"] == "load" && e.number("line") == 3) logged = true;
  EXPECT_TRUE(logged);
}

// A folder where the save's temporary file goes makes every save fail: each change is taken
// back, answers ERROR_CANTWRITE, leaves SYSTEM.DAT as it was, and the folder stays.
TEST_F(RegistryFileTest, AChangeTheFileCannotTakeIsTakenBackAndAnswersAnError) {
  HKEY key = 0;
  ASSERT_EQ(_RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\Tarvo", &key), ERROR_SUCCESS);
  const std::uint8_t one = 1;
  const std::uint8_t two = 2;
  ASSERT_EQ(_RegSetValueEx(key, "Kept", REG_BINARY, &one, 1), ERROR_SUCCESS);
  HKEY doomed = 0;
  ASSERT_EQ(_RegCreateKey(key, "Doomed", &doomed), ERROR_SUCCESS);
  // Snapshot taken after all setup changes were saved; every refused call below must leave the
  // file identical to it.
  const std::string before = readText(file());

  struct Case {
    const char* name;
    std::function<long()> call;
    std::function<void()> unchanged;
  };
  const std::vector<Case> cases = {
      {"create", [&] { HKEY k = 0; return _RegCreateKey(key, "New\\Deeper", &k); },
       [] { EXPECT_FALSE(registryKeyExists("Software\\Tarvo\\New")); }},
      {"set a new value", [&] { return _RegSetValueEx(key, "Fresh", REG_BINARY, &two, 1); },
       [] { EXPECT_FALSE(registryValue("Software\\Tarvo", "Fresh")); }},
      {"set an old value", [&] { return _RegSetValueEx(key, "Kept", REG_BINARY, &two, 1); },
       [] { EXPECT_EQ(registryValue("Software\\Tarvo", "Kept"), std::vector<std::uint8_t>{1}); }},
      {"delete", [&] { return _RegDeleteKey(key, "Doomed"); },
       [] { EXPECT_TRUE(registryKeyExists("Software\\Tarvo\\Doomed")); }},
  };
  // Both an empty folder and one holding a file must block the save; remove_all clears either
  // before the next round.
  for (const bool emptyFolder : {true, false}) {
    const auto blocker = hostPath("C/WINDOWS/SYSTEM.$$$");
    // Created afresh each round because remove_all at the end of the previous round deleted it.
    std::filesystem::create_directory(blocker);
    if (!emptyFolder) std::ofstream(blocker / "inside.txt") << "x";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (emptyFolder ? ", empty folder" : ", folder with a file"));
      EXPECT_EQ(c.call(), ERROR_CANTWRITE);
      c.unchanged();
      EXPECT_EQ(readText(file()), before);
      EXPECT_TRUE(std::filesystem::is_directory(blocker));
    }
    std::filesystem::remove_all(blocker);
  }
  // A restart reloads from the untouched file, confirming that none of the eight refused changes
  // was saved.
  restart();
  EXPECT_TRUE(registryKeyExists("Software\\Tarvo\\Doomed"));
  EXPECT_FALSE(registryKeyExists("Software\\Tarvo\\New"));
  EXPECT_EQ(registryValue("Software\\Tarvo", "Kept"), std::vector<std::uint8_t>{1});
}

// SYSTEM.DAT edited on another system reads the same whatever its line ends, and later
// changes are saved into it.
TEST_F(RegistryFileTest, EveryLineEndReadsAndTheFileIsSavedAgain) {
  // Each case holds the same key and value with different line ends; the last also lacks a final
  // line end.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"CR LF", "PXREG95 1\r\n[SOFTWARE\\TARVO]\r\nLEVEL=3:0A0B\r\n"},
      {"CR", "PXREG95 1\r[SOFTWARE\\TARVO]\rLEVEL=3:0A0B\r"},
      {"mixed", "PXREG95 1\r\n[SOFTWARE\\TARVO]\rLEVEL=3:0A0B"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // Binary mode with trunc writes the CR and LF bytes exactly and replaces the previous case's
    // file.
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
    restart();
    EXPECT_EQ(registryValue("Software\\Tarvo", "Level"), (std::vector<std::uint8_t>{0x0A, 0x0B}));
    HKEY key = 0;
    ASSERT_EQ(_RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\Tarvo", &key), ERROR_SUCCESS);
    const std::uint8_t one = 1;
    ASSERT_EQ(_RegSetValueEx(key, "Added", REG_BINARY, &one, 1), ERROR_SUCCESS);
    // The second restart reads the file as this machine saved it, so Level must survive the
    // rewrite alongside Added.
    restart();
    EXPECT_EQ(registryValue("Software\\Tarvo", "Added"), std::vector<std::uint8_t>{1});
    EXPECT_EQ(registryValue("Software\\Tarvo", "Level"), (std::vector<std::uint8_t>{0x0A, 0x0B}));
  }
}

}  // namespace
}  // namespace px::vmm
