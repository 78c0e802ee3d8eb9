// The recorder's string table (the texts are byte-exact).
#pragma once

#include "platform/kernel/resources.h"


namespace wavedeck {

// Adds the recorder's strings to its resource table.
void addRecorderStrings(px::ResourceTable& table);

}  // namespace wavedeck
