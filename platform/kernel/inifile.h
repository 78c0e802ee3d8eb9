// The text of one ini file as Windows' profile functions read and edit it.
//
// Lines end in CR, LF or CR LF, also mixed in one file. A section starts at a line "[name]" (blanks
// around the name ignored); a key line is "key=value" inside a section, key and value trimmed
// of blanks and tabs, one pair of double quotes around the value removed; a line whose first
// non-blank character is ';' is a comment. Sections and keys match without regard to case
// (code page 1252) and the first of duplicates wins. Edits keep every other line, comment
// and the order; a replaced key keeps its spelling. Every line is written back with the end it
// was read with; a line an edit adds takes the file's first line end (CR LF in a file that has
// none, and for a last line that had none).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace px::ini {

// Case folding for section and key names (code page 1252 letters).
std::string fold(std::string_view text);
std::string_view trim(std::string_view text);

class IniText {
 public:
  static IniText parse(std::string_view bytes);
  // The file's bytes: every line followed by its line end.
  std::string serialize() const;

  // The value of a key; nullopt when the section or key is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // The keys of a section, each once, in file order and spelling; nullopt when the section
  // is missing.
  std::optional<std::vector<std::string>> keys(std::string_view section) const;
  // Section names, each once, in file order.
  std::vector<std::string> sections() const;

  // Replaces the key's line in place, or appends the key at the end of its section (after
  // its last non-blank line), or appends the section at the end of the file.
  void set(std::string_view section, std::string_view key, std::string_view value);
  // False when there was nothing to remove.
  bool removeKey(std::string_view section, std::string_view key);
  bool removeSection(std::string_view section);

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  struct Key {
    std::string spelling;
    std::string value;
    std::size_t line = 0;
  };
  struct Section {
    std::string name;
    std::size_t header = 0;
    std::size_t end = 0;                              // first line after the section
    std::vector<Key> keys;                            // first of each name only
    std::unordered_map<std::string, std::size_t> byKey;
  };

  void insertLine(std::size_t at, std::string text);
  void eraseLines(std::size_t from, std::size_t to);
  void reindex();
  const Section* findSection(std::string_view name) const;
  const Key* findKey(const Section& section, std::string_view key) const;

  std::vector<std::string> lines_;
  std::vector<std::string_view> ends_;                // each line's end: "\r\n", "\n" or "\r"
  std::string_view newline_ = "\r\n";                 // the end of an added line
  std::vector<Section> sections_;                     // first of each name only
  std::unordered_map<std::string, std::size_t> bySection;
};

}  // namespace px::ini
