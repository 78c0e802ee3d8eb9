/*
 * Drives the Win16 registration calls on a test machine and checks them against REG.DAT on the
 * host. It covers creation along paths, case-insensitive lookup that keeps the first spelling,
 * enumeration in creation order, cut buffers and argument errors. It also covers deletion that
 * spoils open handles, persistence and exact byte round trips across a restart, and refusal of
 * damaged files. Injected failures, taking back a change that cannot be written, logging and
 * rereading a file changed on the host are tested as well. The fixture reads and writes the host
 * file directly, restarts the machine and queries values by path below HKEY_CLASSES_ROOT.
 */
#include "platform/shell/shellapi.h"

#include "platform/core/handles.h"
#include "platform/kernel/drives.h"
#include "platform/testing/fixture.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace px::testing {
namespace {

class RegistryTest : public MachineTest {
 protected:
  // The host file the registry reads and writes, here the Windows directory of drive C.
  std::filesystem::path regFile() const { return hostPath("C/WINDOWS/REG.DAT"); }

  // Binary mode keeps CR LF as written, so comparisons see the exact bytes.
  std::string readRegFile() const {
    std::ifstream in(regFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Truncates and rewrites the file behind the registry's back; its changed stamp makes the next
  // call read it again.
  void writeRegFile(const std::string& text) const {
    std::ofstream out(regFile(), std::ios::binary | std::ios::trunc);
    out << text;
  }

  // The machine starts again on the same directory: the database is read from REG.DAT.
  void restartMachine() {
    MachineConfig config = machine().config();
    machine().reset(config);
    // Drives are set up again after the reset, because the registry finds REG.DAT through drive C.
    setupMachineDrives();
  }

  // The value of a key below the root, or the error as "error N".
  static std::string query(const char* key) {
    // The buffer is prefilled so a call that wrote nothing would show.
    char buffer[256] = "untouched";
    LONG size = sizeof buffer;
    const LONG status = RegQueryValue(HKEY_CLASSES_ROOT, key, buffer, &size);
    if (status != ERROR_SUCCESS) return "error " + std::to_string(status);
    // On success RegQueryValue sets size to the bytes copied, NUL counted, so it must be one more
    // than the string's length.
    EXPECT_EQ(size, static_cast<LONG>(std::string(buffer).size() + 1)) << key;
    return buffer;
  }

  static std::vector<std::string> subkeys(HKEY key) {
    std::vector<std::string> names;
    char name[64];
    // Enumeration stops at the first failure, which is ERROR_BADKEY past the last subkey; names
    // over 63 bytes would be cut.
    for (DWORD i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.emplace_back(name);
    return names;
  }
};

// One RegCreateKey makes all four keys, and only the last gets a value. Its parents answer "",
// while a sibling that was never made answers ERROR_BADKEY (2).
TEST_F(RegistryTest, CreatingAPathMakesEveryKeyOnTheWayWithEmptyValues) {
  HKEY command = 0;
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "AudioCD\\shell\\play\\command", &command), ERROR_SUCCESS);
  // A key below the root gets a handle, which is greater than the root's value 1.
  EXPECT_GT(command, HKEY_CLASSES_ROOT);
  EXPECT_EQ(RegSetValue(command, nullptr, REG_SZ, "C:\\PX4100\\DISCDECK.EXE", 23), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(command), ERROR_SUCCESS);

  EXPECT_EQ(query("AudioCD\\shell\\play\\command"), "C:\\PX4100\\DISCDECK.EXE");
  EXPECT_EQ(query("AudioCD"), "");
  // Lookup ignores case in every part of the path.
  EXPECT_EQ(query("audiocd\\SHELL\\Play"), "");
  EXPECT_EQ(query("AudioCD\\shell\\open"), "error 2");
  EXPECT_EQ(query("Nothing"), "error 2");

  HKEY shell = 0;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "AUDIOCD\\shell", &shell), ERROR_SUCCESS);
  EXPECT_EQ(subkeys(shell), std::vector<std::string>{"play"});
  EXPECT_EQ(RegCloseKey(shell), ERROR_SUCCESS);
  HKEY missing = 77;
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "AudioCD\\shell\\open", &missing), ERROR_BADKEY);
  // A failed open clears *result before anything else, so the 77 put there is gone.
  EXPECT_EQ(missing, 0u);
}

// The first call naming a path makes its keys with that spelling. The later lower-case call finds
// the key and only changes its value, so enumeration still shows "PX-4100DigitalRecorder".
TEST_F(RegistryTest, SetValueMakesTheSubkeyAndKeepsTheFirstSpellingOfANameSubkeysInOrderMade) {
  const char* keys[] = {"PX-4100DigitalRecorder", ".WAV", "PX-4100DigitalRecorder\\shell\\open\\command",
                        "PX-4100DigitalRecorder\\protocol\\StdFileEditing\\server"};
  for (const char* key : keys) EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, key, 0), ERROR_SUCCESS) << key;
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "px-4100digitalrecorder", REG_SZ, "PX-4100 Wave", 13), ERROR_SUCCESS);

  EXPECT_EQ(subkeys(HKEY_CLASSES_ROOT), (std::vector<std::string>{"PX-4100DigitalRecorder", ".WAV"}));
  HKEY cls = 0;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "PX-4100DIGITALRECORDER", &cls), ERROR_SUCCESS);
  EXPECT_EQ(subkeys(cls), (std::vector<std::string>{"shell", "protocol"}));
  EXPECT_EQ(query("PX-4100DigitalRecorder"), "PX-4100 Wave");
  char name[8];
  EXPECT_EQ(RegEnumKey(cls, 2, name, sizeof name), ERROR_BADKEY);
  // A 5-byte buffer holds four name bytes and the NUL.
  EXPECT_EQ(RegEnumKey(cls, 1, name, 5), ERROR_SUCCESS);
  EXPECT_STREQ(name, "prot");  // cut to the buffer, NUL-terminated
  EXPECT_EQ(RegCloseKey(cls), ERROR_SUCCESS);
}

// Six bytes hold five characters plus the NUL; size comes back as 6 though the value is 22 bytes
// long.
TEST_F(RegistryTest, AShortBufferGetsTheValueCutWithItsNul) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".WAV", REG_SZ, "PX-4100DigitalRecorder", 23), ERROR_SUCCESS);
  char buffer[6];
  LONG size = sizeof buffer;
  ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".wav", buffer, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "PX-41");
  EXPECT_EQ(size, 6);
}

// All calls run while the array is built, in order. The last check shows that none of them, not
// even the refused creates, made a key.
TEST_F(RegistryTest, BadArgumentsAreRefusedWithWin16Codes) {
  HKEY key = 0;
  char buffer[16];
  LONG size = sizeof buffer;
  struct Case {
    const char* what;
    LONG status;
    LONG expected;
  };
  const Case cases[] = {
      {"open without result", RegOpenKey(HKEY_CLASSES_ROOT, "x", nullptr), ERROR_INVALID_PARAMETER},
      {"create without result", RegCreateKey(HKEY_CLASSES_ROOT, "x", nullptr), ERROR_INVALID_PARAMETER},
      {"set REG_BINARY", RegSetValue(HKEY_CLASSES_ROOT, "x", 3, "v", 1), ERROR_INVALID_PARAMETER},
      {"set NULL data", RegSetValue(HKEY_CLASSES_ROOT, "x", REG_SZ, nullptr, 0), ERROR_INVALID_PARAMETER},
      {"query NULL size", RegQueryValue(HKEY_CLASSES_ROOT, "x", buffer, nullptr), ERROR_INVALID_PARAMETER},
      {"empty path part", RegCreateKey(HKEY_CLASSES_ROOT, "a\\\\b", &key), ERROR_BADKEY},
      {"trailing backslash", RegCreateKey(HKEY_CLASSES_ROOT, "a\\", &key), ERROR_BADKEY},
      {"unknown handle", RegQueryValue(0x4321, nullptr, buffer, &size), ERROR_BADKEY},
      {"close unknown handle", RegCloseKey(0x4321), ERROR_BADKEY},
      {"delete the root", RegDeleteKey(HKEY_CLASSES_ROOT, nullptr), ERROR_ACCESS_DENIED},
      {"delete a missing key", RegDeleteKey(HKEY_CLASSES_ROOT, "nothing"), ERROR_BADKEY},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
  EXPECT_EQ(subkeys(HKEY_CLASSES_ROOT), std::vector<std::string>{});
}

// Deleting "cls\\PROTOCOL" matches "Cls\\protocol" without regard to case and removes everything
// below it, while the sibling "shell" keeps its value.
TEST_F(RegistryTest, DeletingAKeyTakesItsSubtreeAndItsOpenHandlesGoBad) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Cls\\protocol\\StdFileEditing\\verb\\0", REG_SZ, "&Play", 6), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Cls\\shell", REG_SZ, "kept", 5), ERROR_SUCCESS);
  HKEY verb = 0;
  ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Cls\\protocol\\StdFileEditing\\verb", &verb), ERROR_SUCCESS);
  const std::size_t openKeys = handles().liveCount(HandleType::Other);

  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "cls\\PROTOCOL"), ERROR_SUCCESS);
  EXPECT_EQ(query("Cls\\protocol\\StdFileEditing\\verb\\0"), "error 2");
  EXPECT_EQ(query("Cls\\protocol"), "error 2");
  EXPECT_EQ(query("Cls\\shell"), "kept");
  char name[16];
  // The handle's stored path no longer walks to a key, so calls through it answer ERROR_BADKEY,
  // yet RegCloseKey still releases it.
  EXPECT_EQ(RegEnumKey(verb, 0, name, sizeof name), ERROR_BADKEY);
  EXPECT_EQ(RegSetValue(verb, "1", REG_SZ, "&Edit", 6), ERROR_BADKEY);
  EXPECT_EQ(RegCloseKey(verb), ERROR_SUCCESS);
  // Closing drops the live count by exactly one, and a second close finds no handle.
  EXPECT_EQ(handles().liveCount(HandleType::Other), openKeys - 1);
  EXPECT_EQ(RegCloseKey(verb), ERROR_BADKEY);
}

// Three RegSetValue calls give the text below: parents before subkeys, keys made on the way as
// bare lines, top-level keys in creation order, and '%' written %25.
TEST_F(RegistryTest, EntriesSurviveARestartAndTheFileIsReadableText) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "PX-4100DigitalRecorder", REG_SZ, "PX-4100 Wave", 13), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "PX-4100DigitalRecorder\\shell\\open\\command", REG_SZ,
                        "C:\\PX4100\\WAVEDECK.EXE %1", 26),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".WAV", REG_SZ, "PX-4100DigitalRecorder", 23), ERROR_SUCCESS);
  EXPECT_EQ(readRegFile(),
            "PXREG 1\r\n"
            "PX-4100DigitalRecorder = \"PX-4100 Wave\"\r\n"
            "PX-4100DigitalRecorder\\shell\r\n"
            "PX-4100DigitalRecorder\\shell\\open\r\n"
            "PX-4100DigitalRecorder\\shell\\open\\command = \"C:\\PX4100\\WAVEDECK.EXE %251\"\r\n"
            ".WAV = \"PX-4100DigitalRecorder\"\r\n");
  // The temporary file is renamed over REG.DAT, so none is left behind.
  EXPECT_FALSE(std::filesystem::exists(hostPath("C/WINDOWS/REG.$$$")));

  restartMachine();
  // After the restart the values come only from the file, and lookups still ignore case.
  EXPECT_EQ(query("px-4100digitalrecorder\\shell\\open\\command"), "C:\\PX4100\\WAVEDECK.EXE %1");
  EXPECT_EQ(query(".wav"), "PX-4100DigitalRecorder");
  EXPECT_EQ(subkeys(HKEY_CLASSES_ROOT), (std::vector<std::string>{"PX-4100DigitalRecorder", ".WAV"}));
}

TEST_F(RegistryTest, AwkwardNamesAndValuesComeBackExactlyAfterARestart) {
  struct Entry {
    const char* key;
    const char* value;
  };
  // Names and values hold '=', blanks, quotes, '%', control characters and bytes above 0x7F, which
  // must come back byte for byte.
  const Entry entries[] = {
      {"a = b", "quote \" inside"},
      {"per%cent", "100% and %41"},
      {"tab\there", "line\r\nbreak"},
      {"\"quoted\"", ""},
      {"caf\xe9", "na\xefve"},
  };
  for (const Entry& e : entries) ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, e.key, REG_SZ, e.value, 0), ERROR_SUCCESS) << e.key;
  restartMachine();
  for (const Entry& e : entries) EXPECT_EQ(query(e.key), e.value) << e.key;
  // Five distinct top-level keys, none merged with another by case.
  EXPECT_EQ(subkeys(HKEY_CLASSES_ROOT).size(), std::size(entries));
}

TEST_F(RegistryTest, ADamagedFileAnswersBadDbAndIsNeverOverwritten) {
  const std::string damaged = "PXREG 1\r\nGood = \"one\"\r\nBroken = \"no end\r\n";
  writeRegFile(damaged);
  HKEY key = 0;
  EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Good", &key), ERROR_BADDB);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "New", REG_SZ, "x", 2), ERROR_BADDB);
  EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "New", &key), ERROR_BADDB);
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "Good"), ERROR_BADDB);
  EXPECT_EQ(query("Good"), "error 1");
  // Each call stopped at the damaged check before any change, so nothing was written.
  EXPECT_EQ(readRegFile(), damaged);
  // The file is unchanged between calls, so it is read only once, and that failed read is logged
  // once as call "load" with the parse error.
  const auto loadError = log().matching("registry", [](const LogEntry& e) { return e["call"] == "load"; });
  ASSERT_EQ(loadError.size(), 1u);
  EXPECT_EQ(loadError[0]["value"], "line 3: value without closing quote");
}

TEST_F(RegistryTest, FilesThatAreNotRegistrationDatabasesAreRefused) {
  // Each text breaks one rule: wrong header, unquoted value, bad %HH escape, empty name part, no
  // blank before '=', and a raw blank in a name.
  const char* files[] = {"REGEDIT\r\nHKEY_CLASSES_ROOT\\.wav = SoundRec\r\n", "PXREG 1\r\nkey = unquoted\r\n",
                         "PXREG 1\r\nbad%4 = \"x\"\r\n", "PXREG 1\r\na\\\\b\r\n", "PXREG 1\r\nkey=\"x\"\r\n",
                         "PXREG 1\r\nwith blank\r\n"};
  for (const char* text : files) {
    writeRegFile(text);
    restartMachine();
    EXPECT_EQ(query("anything"), "error 1") << text;
    EXPECT_EQ(readRegFile(), text);
  }
  writeRegFile("");
  restartMachine();
  // An empty file exists but has no lines, so the database is empty and a missing key answers
  // ERROR_BADKEY (2), not ERROR_BADDB.
  EXPECT_EQ(query("anything"), "error 2");  // an empty file is an empty database
}

TEST_F(RegistryTest, InjectedFailuresAnswerPerCallCodesAndChangeNothing) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".WAV", REG_SZ, "before", 7), ERROR_SUCCESS);
  const std::string fileBefore = readRegFile();
  HKEY key = 0;
  char buffer[16];
  LONG size = sizeof buffer;
  struct Case {
    const char* call;
    std::function<LONG()> run;
    LONG expected;
  };
  const Case cases[] = {
      {"RegOpenKey", [&] { return RegOpenKey(HKEY_CLASSES_ROOT, ".WAV", &key); }, ERROR_CANTOPEN},
      {"RegCreateKey", [&] { return RegCreateKey(HKEY_CLASSES_ROOT, "New", &key); }, ERROR_CANTWRITE},
      {"RegQueryValue", [&] { return RegQueryValue(HKEY_CLASSES_ROOT, ".WAV", buffer, &size); }, ERROR_CANTREAD},
      {"RegSetValue", [&] { return RegSetValue(HKEY_CLASSES_ROOT, ".WAV", REG_SZ, "after", 6); }, ERROR_CANTWRITE},
      {"RegDeleteKey", [&] { return RegDeleteKey(HKEY_CLASSES_ROOT, ".WAV"); }, ERROR_CANTWRITE},
      {"RegEnumKey", [&] { return RegEnumKey(HKEY_CLASSES_ROOT, 0, buffer, sizeof buffer); }, ERROR_CANTREAD},
  };
  for (const Case& c : cases) {
    // nth(1) fails the next counted call of that kind with the call's default code. The general
    // point's always rule carries its own code, which wins over the default.
    failures().arm(std::string("shell.reg.") + c.call, FailureRule::nth(1));
    EXPECT_EQ(c.run(), c.expected) << c.call;
    failures().disarm(std::string("shell.reg.") + c.call);
    failures().arm("shell.reg", FailureRule::always(ERROR_OUTOFMEMORY));
    EXPECT_EQ(c.run(), ERROR_OUTOFMEMORY) << c.call;
    failures().disarm("shell.reg");
  }
  // Every injected failure came before any change, so the file and the value stay as they were.
  EXPECT_EQ(readRegFile(), fileBefore);
  EXPECT_EQ(query(".WAV"), "before");
  EXPECT_EQ(query("New"), "error 2");

  // The general point counts every call: the third one here fails.
  failures().arm("shell.reg", FailureRule::nth(3));
  // Counting starts when the rule is armed: A and B pass, and C, the third call, fails with
  // RegSetValue's default ERROR_CANTWRITE.
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "A", REG_SZ, "1", 2), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "B", REG_SZ, "2", 2), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "C", REG_SZ, "3", 2), ERROR_CANTWRITE);
  // The failed call made no key C.
  EXPECT_EQ(query("C"), "error 2");
}

TEST_F(RegistryTest, AFileThatCannotBeWrittenTakesTheChangeBack) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".WAV", REG_SZ, "before", 7), ERROR_SUCCESS);
  // A directory in the way of the temporary file: nothing can be written.
  std::filesystem::create_directory(hostPath("C/WINDOWS/REG.$$$"));
  // The temporary file cannot be made, so save fails and commit reads the untouched REG.DAT again,
  // taking back the value set in memory.
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".WAV", REG_SZ, "after", 6), ERROR_CANTWRITE);
  // Keys made on the way are taken back along with the failed value.
  EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Other\\key", REG_SZ, "x", 2), ERROR_CANTWRITE);
  EXPECT_EQ(query(".WAV"), "before");
  EXPECT_EQ(query("Other"), "error 2");
}

// Exactly two entries: one set that makes four keys logs once, and the query of a missing key logs
// its full path with ERROR_BADKEY.
TEST_F(RegistryTest, EveryCallIsLoggedWithItsKeyValueAndResult) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "AudioCD\\shell\\play\\command", REG_SZ, "C:\\PX4100\\DISCDECK.EXE", 0),
            ERROR_SUCCESS);
  EXPECT_EQ(query("Missing"), "error 2");
  const auto entries = log().ofKind("registry");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["call"], "RegSetValue");
  EXPECT_EQ(entries[0]["key"], "HKEY_CLASSES_ROOT\\AudioCD\\shell\\play\\command");
  EXPECT_EQ(entries[0]["value"], "C:\\PX4100\\DISCDECK.EXE");
  EXPECT_EQ(entries[0].number("result", -1), 0);
  EXPECT_EQ(entries[1]["call"], "RegQueryValue");
  EXPECT_EQ(entries[1]["key"], "HKEY_CLASSES_ROOT\\Missing");
  EXPECT_EQ(entries[1].number("result", -1), ERROR_BADKEY);
}

}  // namespace
}  // namespace px::testing

namespace px::testing {
namespace {

// The first call writes REG.DAT and records its stamp. The rewritten file differs at least in
// size, so the next query reads it again and sees only the new contents.
TEST_F(RegistryTest, AFileChangedBehindTheDatabasesBackIsReadAgain) {
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".WAV", REG_SZ, "SoundRec", 9), ERROR_SUCCESS);
  writeRegFile("PXREG 1\r\n.WAV = \"PX-4100DigitalRecorder\"\r\nAudioCD\r\n");
  EXPECT_EQ(query(".WAV"), "PX-4100DigitalRecorder");
  EXPECT_EQ(query("AudioCD"), "");
  writeRegFile("not a registration file");
  // The stamp changes again, and the new text has no header, so calls answer ERROR_BADDB (1).
  EXPECT_EQ(query(".WAV"), "error 1");
}

}  // namespace
}  // namespace px::testing
