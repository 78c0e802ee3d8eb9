/*
 * Splits a DDE execute string into upper-cased command names and argument lists.
 * ParseProgmanCommands moves one shared index through the text and hands it to parseArguments
 * after each "(". parseArguments leaves the index just past the matching ")", and the caller then
 * needs a "]". A malformed step ends the parse and keeps the commands already read.
 */
#include "platform/outside/progman_commands.h"

#include <cctype>

namespace px::outside {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The arguments from just after "(" up to the matching ")"; `at` ends after the ")".
bool parseArguments(std::string_view text, std::size_t& at, std::vector<std::string>& args) {
  std::string current;
  bool quoted = false;
  bool was_quoted = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (quoted) {
      if (c == '"') quoted = false;
      else current += c;
    } else if (c == '"') {
      quoted = was_quoted = true;
    } else if (c == ',' || c == ')') {
      // A quoted argument keeps its blanks as written, while an unquoted one is trimmed, so "( a ,
      // b )" gives "a" and "b".
      std::string arg = was_quoted ? current : trimmed(current);
      // Only "()" or "(  )" means no arguments: "(,)" gives two empty arguments and "("")" gives
      // one.
      if (c == ')' && args.empty() && arg.empty() && !was_quoted) {
        ++at;
        return true;   // no arguments at all
      }
      args.push_back(std::move(arg));
      current.clear();
      was_quoted = false;
      if (c == ')') {
        ++at;
        return true;
      }
    } else if (!(was_quoted && isBlank(c))) {
      current += c;
    }
  }
  // The text ended inside the list or a quote, so the caller stops parsing here.
  return false;
}

}  // namespace

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::vector<ProgmanCommand> ParseProgmanCommands(std::string_view text) {
  std::vector<ProgmanCommand> commands;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at >= text.size() || text[at] != '[') break;
    ++at;
    ProgmanCommand command;
    // The name is the run of letters only, so "[Add Item]" stops at the blank and then fails the
    // "]" check.
    while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) {
      command.name += static_cast<char>(std::toupper(static_cast<unsigned char>(text[at++])));
    }
    if (command.name.empty()) break;
    if (at < text.size() && text[at] == '(') {
      ++at;
      if (!parseArguments(text, at, command.args)) break;
    }
    if (at >= text.size() || text[at] != ']') break;
    ++at;
    commands.push_back(std::move(command));
  }
  return commands;
}

}  // namespace px::outside
