// The `chipinit` tool's --port value: the 82C924 configuration port the chip is placed at,
// written in hexadecimal ("F8D", "0x38D"), one of the ports CHIPINIT searches.
#pragma once

#include "drivers/chipinit/chipinit.h"

#include <optional>
#include <string>
#include <string_view>

namespace chipinit {

// Nothing when the text is not a hexadecimal number or names no port of the search.
std::optional<Port> ParsePortOption(std::string_view text);
// The ports --port takes, for the error line: "F8D, F0D, ...".
std::string PortOptionChoices();

}  // namespace chipinit
