// Member names against a file spec, part by part around the ".": "?" matches one character,
// "*" the rest of a part, letters compare without regard to case. "*.*" matches every name;
// a spec without "." matches only names without an extension.
#pragma once

#include <string_view>

namespace install::arj {

bool nameMatchesSpec(std::string_view name, std::string_view spec);

}  // namespace install::arj
