// $...$ variables of the script's fields.
#include "install/script/script_tables.h"

#include "install/profile/text_helpers.h"

namespace install::script {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The value of a variable name (already upper-cased), or nothing for an unknown one.
std::optional<std::string> variableValue(std::string_view name, const OptionTable& options,
                                         std::string_view language_name) {
  // Names are matched by substring and in this order, so any name containing PATH is a path
  // variable; the option name is whatever follows its first dot.
  if (contains(name, "PATH")) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return LookupOptionPath(options, name.substr(dot + 1));
  }
  if (contains(name, "LANGUAGE")) return std::string(language_name);
  // Board variables expand to nothing.
  if (contains(name, "BOARD1") || contains(name, "BOARD2")) return std::string();
  if (contains(name, "COMMA")) return std::string(",");
  if (contains(name, "EQUAL")) return std::string("=");
  return std::nullopt;
}

}  // namespace

// Each round finds the next '$' at or after scan_from, upper-cases the whole rest of the text and
// takes the part up to the next '$' as the name; an unclosed or unknown name ends all expansion.
// For x$COMMA$y: rest COMMA$Y, value ",", giving x,Y.
std::string ExpandVariables(std::string_view text, const OptionTable& options, std::string_view language_name) {
  std::string result(text.substr(0, kExpandedTextChars));
  std::size_t scan_from = 0;
  for (;;) {
    const std::size_t open = result.find('$', scan_from);
    if (open == std::string::npos) break;
    const std::string upper_rest = profile::ToUpperText(std::string_view(result).substr(open + 1));
    const std::size_t close = upper_rest.find('$');
    if (close == std::string::npos) break;
    const auto value = variableValue(std::string_view(upper_rest).substr(0, close), options, language_name);
    if (!value) break;
    std::string expanded = result.substr(0, open) + *value;
    // Scanning resumes after the inserted value, so a value holding $...$ is never expanded; each
    // round uses up two '$' of the scanned part, which bounds the loop.
    scan_from = expanded.size();
    expanded += upper_rest.substr(close + 1);
    result = expanded.substr(0, kExpandedTextChars);
  }
  return result;
}

}  // namespace install::script
