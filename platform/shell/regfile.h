// REG.DAT as text: the registration database written one key a line, parents before their
// subkeys, in the order the keys were made.
//
//   PXREG 1
//   .WAV = "PX-4100DigitalRecorder"
//   PX-4100DigitalRecorder = "PX-4100 Wave"
//   PX-4100DigitalRecorder\shell
//   PX-4100DigitalRecorder\shell\open\command = "C:\PX4100\WAVEDECK.EXE %1"
//
// A key without a value stands alone. In key names, '%', '=', '"', blanks and control
// characters are written %HH; in values, '%', '"' and control characters. Lines are written
// with CR LF; CR, LF and CR LF are read, also mixed; empty lines are skipped.
#pragma once

#include "platform/shell/regtree.h"

#include <string>
#include <string_view>

namespace px::shell {

constexpr std::string_view kRegFileHeader = "PXREG 1";

struct RegFileParse {
  bool ok = false;
  std::string error;   // "line 3: value without closing quote"
  RegKey root;
};

RegFileParse parseRegFile(std::string_view text);
std::string formatRegFile(const RegKey& root);

}  // namespace px::shell
