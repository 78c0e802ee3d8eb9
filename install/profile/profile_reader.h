// ProfileReader: the installer's own section reader. It keeps the last section read in a
// cache, hands out whole sections as lists of lines and single values, drops quote
// characters, and differs from the Windows profile functions on purpose: a key matches only
// as "KEY=" with nothing between the key and "=", an empty value counts as missing, a "["
// anywhere ends the section, and only a line starting with "#" or ";" is a comment. Files are
// opened through the reader's two file slots.
#pragma once

#include "install/profile/file_slots.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install::profile {

inline constexpr std::size_t kSectionCacheBytes = 32766;
// The line list's room when the caller sets none: the whole section.
inline constexpr std::size_t kWholeSection = static_cast<std::size_t>(-1);
inline constexpr std::size_t kKeyChars = 126;

class ProfileReader {
 public:
  // The key's value, or `default_value` (at most `size_chars` - 1 characters of it) when the
  // file or section can't be read or the value is missing, empty or too long.
  std::string ReadProfileSection(std::string_view section, std::string_view key, std::string_view default_value,
                                 std::size_t size_chars, std::string_view file);
  // The section's lines, comments (at column 0) left out, up to the first empty line or the
  // first line that does not fit into `size_chars` any more. Empty when the section can't
  // be read.
  std::vector<std::string> ReadProfileSectionLines(std::string_view section, std::string_view file,
                                                   std::size_t size_chars = kWholeSection);

  // The text of the section in the file open in `slot`: from just after "]" up to the first
  // "[" (or the end of the file), however long the section is; the header is searched in
  // chunks of 32766 bytes. Empty when the header is not found.
  std::string ReadSectionText(int slot, std::string_view section);

  // Marks the cache stale (program start).
  void invalidate() { reload_needed_ = true; }
  FileSlots& slots() { return slots_; }
  // How many times a section was read from a file (the cache's misses).
  std::uint64_t fileReads() const { return file_reads_; }

 private:
  bool cachedFor(std::string_view section, std::string_view file) const;
  void loadSection(std::string_view section, std::string_view file);
  std::size_t bodyStart() const;

  FileSlots slots_;
  std::string cache_text_;
  std::string cache_file_;
  std::string cache_section_;
  bool reload_needed_ = true;
  std::uint64_t file_reads_ = 0;
};

// The position after "KEY=" (or "[SECTION]") at the start of a line of `text` (after
// SkipBlanks), matched with ToUpperChar folding; the key must end in "=" or "]".
std::optional<std::size_t> FindKeyLine(std::string_view key, std::string_view text);
// The value of "KEY=" in the text: quotes left out; empty when missing or too long.
std::string GetKeyValue(std::string_view key, std::string_view text, std::size_t size_chars);
// The line from `text` up to CR, LF or zero, without quote characters; nothing when it
// reaches `size_chars` - 1 characters before the line ends.
std::optional<std::string> CopyLineValue(std::string_view text, std::size_t size_chars);

}  // namespace install::profile
