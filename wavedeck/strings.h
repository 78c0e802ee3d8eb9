// The recorder's string table: every text of the program, byte-exact.
#pragma once

#include "platform/kernel/resources.h"


namespace wavedeck {

// Adds the recorder's strings to its resource table.
void addRecorderStrings(px::ResourceTable& table);

}  // namespace wavedeck
