/*
 * Tests the atom tables through their public calls. It covers case-insensitive, reference-counted
 * global names, integer atoms, name lookups truncated to the buffer, registered messages sharing
 * the global name space across tasks, and per-task local tables. The task tests need startTask
 * with runUntilIdle, or runInTask, to run their bodies before the checks that follow.
 */
#include "platform/kernel/atoms.h"

#include "platform/testing/fixture.h"

#include <string>

namespace px {
namespace {

class AtomsTest : public testing::MachineTest {
 protected:
  static std::string globalName(ATOM atom, int size = 256) {
    // Pre-filled so that a call which writes nothing leaves "junk" behind and fails the length
    // check below.
    char buffer[300] = "junk";
    const UINT length = GlobalGetAtomName(atom, buffer, size);
    EXPECT_EQ(length, std::string(buffer).size());
    return buffer;
  }
};

TEST_F(AtomsTest, NamesAreCaseInsensitiveAndReferenceCounted) {
  const ATOM a = GlobalAddAtom("WaveDeck");
  EXPECT_GE(a, 0xC000);
  // Two more references to the same name make three in all, which is why three deletes follow.
  EXPECT_EQ(GlobalAddAtom("WAVEDECK"), a);
  EXPECT_EQ(GlobalAddAtom("wavedeck"), a);
  EXPECT_EQ(GlobalFindAtom("wAVEdECK"), a);
  EXPECT_EQ(globalName(a), "WaveDeck");  // the first spelling is kept
  EXPECT_NE(GlobalAddAtom("Other"), a);
  const ATOM umlaut = GlobalAddAtom("\xC4rger");
  EXPECT_EQ(GlobalFindAtom("\xE4RGER"), umlaut);  // code page 1252 case

  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("WaveDeck"), a);  // one reference left
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("WaveDeck"), 0);
  EXPECT_EQ(globalName(a), "");
  EXPECT_EQ(GlobalDeleteAtom(a), a);  // gone: the call fails with the atom
  EXPECT_EQ(GlobalAddAtom("wavedeck"), a);  // the name gets its old value back
  EXPECT_EQ(globalName(a), "wavedeck");
}

TEST_F(AtomsTest, IntegerAtomsNeedNoTable) {
  // A '#' followed by decimal digits gives the number itself, from 1 to 0xBFFF; "#0" and "#49152"
  // (0xC000) fall outside this range and give 0 below.
  EXPECT_EQ(GlobalAddAtom("#123"), 123);
  EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(0xBFFF)), 0xBFFF);
  EXPECT_EQ(GlobalFindAtom("#7"), 7);
  EXPECT_EQ(globalName(123), "#123");
  EXPECT_EQ(GlobalDeleteAtom(123), 0);
  for (LPCSTR bad : {static_cast<LPCSTR>(nullptr), "", "#0", "#49152", MAKEINTATOM(0), MAKEINTATOM(0xC000)}) {
    EXPECT_EQ(GlobalAddAtom(bad), 0);
  }
  EXPECT_GE(GlobalAddAtom("#12x"), 0xC000);  // not all digits: an ordinary name
  // 256 bytes is one too many; 255 is the longest name accepted.
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'n').c_str()), 0);
  EXPECT_GE(GlobalAddAtom(std::string(255, 'n').c_str()), 0xC000);
}

TEST_F(AtomsTest, GetAtomNameTruncatesToTheBuffer) {
  const ATOM a = GlobalAddAtom("Recorder");
  EXPECT_EQ(globalName(a, 4), "Rec");
  // Size 1 leaves room for the terminator only; size 0 writes nothing, as the untouched buffer
  // shows.
  EXPECT_EQ(globalName(a, 1), "");
  char untouched[4] = "abc";
  EXPECT_EQ(GlobalGetAtomName(a, untouched, 0), 0);
  EXPECT_STREQ(untouched, "abc");
}

TEST_F(AtomsTest, RegisteredMessagesShareTheNameSpaceAcrossTasksAndStay) {
  UINT first = 0;
  UINT second = 0;
  UINT format = 0;
  startTask("recorder", [&] {
    first = RegisterWindowMessage("WAVD_IAC");
    return 0;
  });
  startTask("player", [&] {
    second = RegisterWindowMessage("wavd_iac");
    format = RegisterClipboardFormat("WAVD_IAC");
    return 0;
  });
  // Both task bodies run here, before the checks.
  runUntilIdle();
  EXPECT_GE(first, 0xC000u);
  EXPECT_EQ(second, first);
  // A clipboard format with the same name gets the same value, so both share the global atom
  // space.
  EXPECT_EQ(format, first);
  EXPECT_EQ(GlobalFindAtom("Wavd_Iac"), first);

  EXPECT_EQ(GlobalDeleteAtom(static_cast<ATOM>(first)), 0);  // not reference-dropped
  EXPECT_EQ(GlobalDeleteAtom(static_cast<ATOM>(first)), 0);
  EXPECT_EQ(GlobalFindAtom("WAVD_IAC"), first);

  // A deleted atom's value never goes to another name.
  const ATOM gone = GlobalAddAtom("temporary");
  GlobalDeleteAtom(gone);
  const UINT fresh = RegisterWindowMessage("AnotherMessage");
  EXPECT_NE(fresh, gone);
  EXPECT_NE(fresh, first);
  // The '#' integer form is refused for registered messages.
  EXPECT_EQ(RegisterWindowMessage("#300"), 0u);
}

TEST_F(AtomsTest, LocalAtomsBelongToEachTask) {
  ATOM inFirst = 0;
  // Starts nonzero so the check below fails if the second task never ran.
  ATOM foundInSecond = 1;
  runInTask([&] {
    EXPECT_TRUE(InitAtomTable(37));
    inFirst = AddAtom("Local");
    EXPECT_EQ(FindAtom("LOCAL"), inFirst);
    char buffer[16];
    EXPECT_EQ(GetAtomName(inFirst, buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "Local");
    EXPECT_EQ(GlobalFindAtom("Local"), 0);  // not a global atom
  });
  runInTask([&] { foundInSecond = FindAtom("Local"); });
  EXPECT_GE(inFirst, 0xC000);
  EXPECT_EQ(foundInSecond, 0);
  EXPECT_EQ(DeleteAtom(0x1234), 0);  // integer atoms need no deleting
  // A value in the string range that was never added fails, and the value comes back as the
  // result.
  EXPECT_EQ(DeleteAtom(0xC123), 0xC123);
}

}  // namespace
}  // namespace px
