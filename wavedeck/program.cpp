/*
 * Gives each running copy of the recorder its own ProgramState, and loads that copy's strings
 * through its instance.
 */
#include "wavedeck/program.h"

#include "wavedeck/per_copy.h"

#include "platform/kernel/resources.h"

namespace wavedeck {

ProgramState& program() { return perCopy<ProgramState>(); }

std::string RecorderString(UINT id) {
  char text[256] = {};
  // A zero or negative count returns an empty string; longer strings are cut to 255 characters.
  if (LoadString(program().instance, id, text, sizeof text) <= 0) return {};
  return text;
}

}  // namespace wavedeck
