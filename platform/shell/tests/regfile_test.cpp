/*
 * Checks REG.DAT's text form both ways: the exact text formatRegFile writes for a small tree, and
 * that parseRegFile reads it back to the same text. Reading must tolerate blank lines, every line
 * ending and lower-case escapes. Each malformed line must be reported with its line number and
 * fault. The fuzz entry is also called directly on crafted inputs and on the seed corpus, where it
 * must return 0 rather than abort.
 */
#include "platform/shell/regfile.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Declared here so the tests can call the fuzz entry, which aborts when a file that reads does not
// write out and read back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace px::shell {
namespace {

TEST(RegFile, TheTextFormKeepsOrderValuesAndEscapes) {
  RegKey root;
  RegKey& cls = root.findOrAdd("PX-4100DigitalRecorder");
  cls.value = "PX-4100 Wave";
  cls.findOrAdd("shell").findOrAdd("open").findOrAdd("command").value = "C:\\PX4100\\WAVEDECK.EXE %1";
  // The blanks, '=' and quotes in this name must come out as %20, %3D and %22, and the tab in the
  // value as %09.
  root.findOrAdd("odd = \"name\"").value = "tab\there";
  const std::string text = formatRegFile(root);
  // The root has no line; "shell" and "open" appear as bare path lines because they were made on
  // the way to "command".
  EXPECT_EQ(text,
            "PXREG 1\r\n"
            "PX-4100DigitalRecorder = \"PX-4100 Wave\"\r\n"
            "PX-4100DigitalRecorder\\shell\r\n"
            "PX-4100DigitalRecorder\\shell\\open\r\n"
            "PX-4100DigitalRecorder\\shell\\open\\command = \"C:\\PX4100\\WAVEDECK.EXE %251\"\r\n"
            "odd%20%3D%20%22name%22 = \"tab%09here\"\r\n");
  const RegFileParse back = parseRegFile(text);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(formatRegFile(back.root), text);
}

TEST(RegFile, ReadingAcceptsBareLineFeedsBlankLinesAndLowerCaseEscapes) {
  // The leading empty line is skipped before the header. "A%2fb" and "A%2Fb" both unescape to
  // "A/b" and name the same key, so "c" lands under it.
  const RegFileParse parse = parseRegFile("\nPXREG 1\n\nA%2fb = \"x%0a\"\nA%2Fb\\c\n");
  ASSERT_TRUE(parse.ok) << parse.error;
  ASSERT_EQ(parse.root.subkeys.size(), 1u);
  EXPECT_EQ(parse.root.subkeys[0]->name, "A/b");
  EXPECT_EQ(parse.root.subkeys[0]->value, "x\n");
  ASSERT_EQ(parse.root.subkeys[0]->subkeys.size(), 1u);
  EXPECT_EQ(parse.root.subkeys[0]->subkeys[0]->name, "c");
}

TEST(RegFile, EveryLineEndReadsTheSameAndLineNumbersCountEachEnd) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"CR LF", "PXREG 1\r\nA = \"x\"\r\nA\\b\r\n"},
      {"LF", "PXREG 1\nA = \"x\"\nA\\b\n"},
      {"CR", "PXREG 1\rA = \"x\"\rA\\b\r"},
      {"mixed, no last end", "PXREG 1\rA = \"x\"\r\nA\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RegFileParse parse = parseRegFile(c.text);
    ASSERT_TRUE(parse.ok) << parse.error;
    ASSERT_EQ(parse.root.subkeys.size(), 1u);
    EXPECT_EQ(parse.root.subkeys[0]->value, "x");
    ASSERT_EQ(parse.root.subkeys[0]->subkeys.size(), 1u);
    EXPECT_EQ(parse.root.subkeys[0]->subkeys[0]->name, "b");
  }
  EXPECT_EQ(parseRegFile("PXREG 1\r\rk = v\r").error, "line 3: value without opening quote");
}

TEST(RegFile, MalformedFilesNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"REGEDIT\r\n", "line 1: not a registration file (no \"PXREG 1\" header)"},
      {"PXREG 1\r\nk = v\r\n", "line 2: value without opening quote"},
      {"PXREG 1\r\nk = \"v\r\n", "line 2: value without closing quote"},
      {"PXREG 1\r\nk = \"a\"b\"\r\n", "line 2: unescaped quote in value"},
      {"PXREG 1\r\nk = \"%G1\"\r\n", "line 2: bad %HH escape in value"},
      {"PXREG 1\r\nk=\"v\"\r\n", "line 2: no blank before '='"},
      {"PXREG 1\r\n\r\na\\\\b\r\n", "line 3: empty key name"},
      {"PXREG 1\r\n\\a\r\n", "line 2: empty key name"},
      {"PXREG 1\r\nan key\r\n", "line 2: unescaped character in key name"},
      {"PXREG 1\r\nk%4\r\n", "line 2: bad %HH escape in key name"},
  };
  for (const Case& c : cases) {
    const RegFileParse parse = parseRegFile(c.text);
    EXPECT_FALSE(parse.ok) << c.text;
    EXPECT_EQ(parse.error, c.error) << c.text;
  }
}

TEST(RegFile, FuzzEntrySurvivesCraftedInputs) {
  // sizeof counts the array's terminating NUL, which the -1 drops, while the NUL inside the line
  // stays in the key name.
  const char withNul[] = "PXREG 1\r\n\0 = \"x\"\r\n";
  const std::string inputs[] = {
      "",
      "PXREG 1",
      "PXREG 1\r\nA\\B\\C = \"%00%FF\"\r\na\\b = \"\"\r\n",
      "PXREG 1\r\n%\r\n",
      "PXREG 1\r\nk = \"\r\n",
      std::string(withNul, sizeof withNul - 1),
      "PXREG 1\r\n" + std::string(5000, 'k') + " = \"" + std::string(5000, '%') + "\"\r\n",
  };
  for (const std::string& input : inputs)
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
}

TEST(RegFile, SeedCorpusReadsAsItsNamesSayThroughTheFuzzEntry) {
  const auto files = px::testing::corpusFiles("platform/shell/fuzz/corpus");
  ASSERT_GE(files.size(), 3u);
  for (const auto& file : files) {
    const RegFileParse parse = parseRegFile(std::string(file.bytes.begin(), file.bytes.end()));
    // A corpus file whose name contains "bad" must fail to read, and every other one must read.
    EXPECT_EQ(parse.ok, file.name.find("bad") == std::string::npos) << file.name << ": " << parse.error;
    EXPECT_EQ(LLVMFuzzerTestOneInput(file.bytes.data(), file.bytes.size()), 0) << file.name;
  }
}

}  // namespace
}  // namespace px::shell
