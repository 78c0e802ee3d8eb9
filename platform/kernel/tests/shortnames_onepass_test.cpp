// The one-pass ways of making 8.3 names and matching patterns against the general ones they
// stand in for: ownShortName against isValid83/hasUtf8Characters/toFcb, truncate83 against
// the cut-then-check of a typed name, FcbPattern against wildcardMatch, and a listing whose
// host names are all their own DOS names against assignShortNames.
#include "platform/kernel/dospath.h"
#include "platform/kernel/shortnames.h"
#include "platform/kernel/tests/kernel_files_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace px {
namespace {

using testing::DriveTest;

// Names at the edges of 8.3: dots, blanks, the 8 and 3 limits, lower case, bytes above 0x7F
// (code-page bytes, UTF-8 characters, broken UTF-8), characters outside the 8.3 set.
const std::vector<std::string> kNames = {
    "a.txt", "A.TXT", "readme", "Readme.md", "name.", "a.", ".hidden", ".", "..", "", "x.y.z", "a..b", "name.ext.",
    "ABCDEFGH.IJK", "ABCDEFGHI.TXT", "abcdefgh.ijkl", "abcdefgh", "abcdefghi", "ext.abcd", "e.ab", "12345678.123", "1.2",
    "my file.txt", " lead.txt", "trail ", "a+b.txt", "a-b.{}", "!#$%&'()", "-@^_`{}~.!#$", "a;b", "a=b", "a[1]", "a,b",
    "*.wav", "?", "a\tb", "a/b", "\\x", std::string("a\0b", 3), "\xe9t\xe9.txt", "\xc3\xa9t\xc3\xa9.txt", "\xc3",
    "\xe2\x82\xac.txt", "A\x80.TXT", "\xff", "\x81" "BER.WAV", "\xc3\xa9", "abc.\xc3\xa9", "\xc0\xaf", "x\xf4\x8f\xbf\xbf",
    "lower.case", "MiXeD.CaSe", "~wbf0001.tmp", "DRUMLO~1.WAV", "_", "{x}.$$$", "z", "Z.Z"};

TEST(ShortNamesOnePass, OwnShortNameAgreesWithTheGeneralTests) {
  for (const std::string& name : kNames) {
    const std::string upper = shortnames::upper(name);
    const bool own = shortnames::isValid83(upper) && !shortnames::hasUtf8Characters(name);
    std::string dosName = "left over";
    std::array<char, 11> fcb{};
    EXPECT_EQ(shortnames::ownShortName(name, dosName, fcb), own) << name;
    if (own) {
      EXPECT_EQ(dosName, upper) << name;
      EXPECT_EQ(fcb, shortnames::toFcb(upper)) << name;
    } else {
      EXPECT_EQ(dosName, "") << name;
    }
  }
}

// What DOS makes of a typed component, cut first and checked after.
std::optional<std::string> cutThenChecked(std::string_view component) {
  const auto dot = component.find('.');
  const std::string_view base = component.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : component.substr(dot + 1);
  if (ext.find('.') != std::string_view::npos) return std::nullopt;
  std::string result = shortnames::upper(base.substr(0, 8));
  if (!ext.empty()) result += "." + shortnames::upper(ext.substr(0, 3));
  if (!shortnames::isValid83(result)) return std::nullopt;
  return result;
}

TEST(ShortNamesOnePass, TruncationAgreesWithCuttingThenChecking) {
  for (const std::string& name : kNames) EXPECT_EQ(shortnames::truncate83(name), cutThenChecked(name)) << name;
}

TEST(ShortNamesOnePass, FcbPatternMatchesAsWildcardMatchDoes) {
  const char* patterns[] = {"*.*", "*", "*.WAV", "*.wav", "S*.*", "????????.???", "A?.T*", "A.B", "SAMPLE0.WAV", "*.",
                            "?", "??.?", ".", "..", "*.W?V", "AB*", "A*B.C", "\x81*.*", "_*.*", "~*", "*.?"};
  const char* names[] = {".", "..", "A", "AB", "A.B", "SAMPLE0.WAV", "SAMPLE10.WAV", "S.W", "ABCDEFGH.IJK", "A.T",
                         "AX.TXT", "\x81" "BER.WAV", "A~1", "_", "B.WA", "X.W", "ABC", "SAMPLE0.WAX"};
  for (const char* pattern : patterns) {
    const shortnames::FcbPattern fcbPattern(shortnames::toFcb(pattern));
    for (const char* name : names)
      EXPECT_EQ(fcbPattern.matches(shortnames::toFcb(name)), shortnames::wildcardMatch(pattern, name))
          << pattern << " " << name;
  }
}

class OwnNamesListing : public DriveTest {
 protected:
  // The listing of a new host folder holding `hostNames`, against what assignShortNames and
  // toFcb make of the same names, in the order of their DOS names.
  void expectListingAsAssigned(const std::string& folder, const std::vector<std::string>& hostNames) {
    for (const std::string& name : hostNames) writeHost("C/" + folder + "/" + name, name);
    std::vector<std::size_t> order;
    const std::vector<std::string> dosNames = shortnames::assignShortNames(hostNames, {}, &order);
    const std::vector<DirEntry>* entries = listDirectory(hostPath("C/" + folder).native());
    ASSERT_NE(entries, nullptr) << folder;
    ASSERT_EQ(entries->size(), hostNames.size()) << folder;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const DirEntry& entry = (*entries)[k];
      EXPECT_EQ(entry.hostName, hostNames[order[k]]) << folder << " " << k;
      EXPECT_EQ(entry.dosName, dosNames[order[k]]) << folder << " " << k;
      EXPECT_EQ(entry.fcb, shortnames::toFcb(dosNames[order[k]])) << folder << " " << k;
      EXPECT_EQ(entry.hidden, entry.hostName.front() == '.') << folder << " " << k;
    }
  }
};

TEST_F(OwnNamesListing, AFolderOfOwnNamesIsListedAsAssignShortNamesNamesIt) {
  const std::vector<std::string> own = {"sample0.wav", "SAMPLE1.WAV", "Sample2.Wav", "readme", "a-b.{}", "A.B", "AB",
                                        "A-", "A.-", "12345678.123", "x", "\xe9t\xe9.txt", "A\x80.TXT", "~1", "!.!"};
  expectListingAsAssigned("OWN", own);
  // One name equal to another but for case: only the byte-wise first keeps its own name.
  std::vector<std::string> colliding = own;
  colliding.push_back("SAMPLE0.WAV");
  expectListingAsAssigned("COLLIDE", colliding);
  // Names that need aliases beside own ones.
  std::vector<std::string> mixed = own;
  mixed.insert(mixed.end(), {"Long Name.wav", "\xc3\xa9t\xc3\xa9.txt", ".hidden", "my file.txt", "x.y.z"});
  expectListingAsAssigned("MIXED", mixed);
}

}  // namespace
}  // namespace px
