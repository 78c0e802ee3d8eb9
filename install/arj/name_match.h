// Member names against a file pattern, part by part around the ".": "?" matches one character,
// "*" the rest of a part, letters compare without regard to case. "*.*" matches every name;
// a pattern without "." matches only names without an extension.
#pragma once

#include <string>
#include <string_view>

namespace install::arj {

bool nameMatchesPattern(std::string_view name, std::string_view pattern);

// True when the pattern holds no "*" and no "?": it then matches exactly the names that have its
// own matchKey.
bool isPlainPattern(std::string_view pattern);
// A name in the form a plain pattern compares by: upper case, with a "." added when it has none
// (to a pattern, "README" and "README." are one name, as are "readme.txt" and "README.TXT").
std::string matchKey(std::string_view name);

}  // namespace install::arj
