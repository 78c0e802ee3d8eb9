// Member names against a file spec, part by part around the ".": "?" matches one character,
// "*" the rest of a part, letters compare without regard to case. "*.*" matches every name;
// a spec without "." matches only names without an extension.
#pragma once

#include <string>
#include <string_view>

namespace install::arj {

bool nameMatchesSpec(std::string_view name, std::string_view spec);

// True when the spec holds no "*" and no "?": it then matches exactly the names that have its
// own matchKey.
bool specIsPlainName(std::string_view spec);
// A name in the form a plain spec compares by: upper case, with a "." added when it has none
// (to a spec, "README" and "README." are one name, as are "readme.txt" and "README.TXT").
std::string matchKey(std::string_view name);

}  // namespace install::arj
