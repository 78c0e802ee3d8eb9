// The execute commands Program Manager takes over DDE: "[Name(arg, arg, ...)]" one after
// another, blanks between them allowed; an argument in double quotes may hold commas,
// brackets and parentheses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace px::outside {

// Program Manager's groups and items (an ini file in the Windows directory).
inline constexpr char kProgmanGroupsFile[] = "C:\\WINDOWS\\PXGROUPS.INI";

struct ProgmanCommand {
  std::string name;                 // upper-cased
  std::vector<std::string> args;    // quotes removed, blanks around arguments trimmed
};

// The commands of an execute string; parsing stops at the first malformed command.
std::vector<ProgmanCommand> ParseProgmanCommands(std::string_view text);

bool equalNoCase(std::string_view a, std::string_view b);

}  // namespace px::outside
