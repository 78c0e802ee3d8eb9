// MIDI files written by an independent MIDI library, python3's mido, for the recorder's tests.
#pragma once

#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace wavedeck::testing {

// Writes the host file `path` with mido: a MIDI file of one track at 480 ticks a beat holding
// `messages` (mido message constructions, in order). False when it could not: the test is
// skipped when python3 or its mido is missing, and fails when the script fails.
inline bool WriteMidoSong(const std::string& path, const std::vector<std::string>& messages) {
  if (!px::testing::requireTool("python3")) return false;
  // The first interpreter that has mido: the one on the path, else the system's own.
  std::string python;
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (python.empty() && std::system((std::string(candidate) + " -c 'import mido' >/dev/null 2>&1").c_str()) == 0)
      python = candidate;
  if (python.empty()) {
    [] { GTEST_SKIP() << "python3-mido is not installed"; }();
    return false;
  }
  std::string script =
      "import mido\n"
      "f = mido.MidiFile(ticks_per_beat=480)\n"
      "t = mido.MidiTrack(); f.tracks.append(t)\n";
  for (const auto& message : messages) script += "t.append(" + message + ")\n";
  script += "f.save('" + path + "')\n";
  // The script goes to the interpreter's standard input.
  FILE* interpreter = popen((python + " -").c_str(), "w");
  if (!interpreter) {
    ADD_FAILURE() << "cannot start " << python;
    return false;
  }
  std::fputs(script.c_str(), interpreter);
  if (pclose(interpreter) != 0) {
    ADD_FAILURE() << "mido could not write " << path;
    return false;
  }
  return true;
}

}  // namespace wavedeck::testing
