#include "wavedeck/program.h"

#include "wavedeck/per_copy.h"

namespace wavedeck {

ProgramState& program() { return perCopy<ProgramState>(); }

}  // namespace wavedeck
