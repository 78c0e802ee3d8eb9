// The member headers of an archive as one walk from its start read them, kept while the archive
// is unchanged: an install extracts an archive's members one line at a time, and each line's
// walk would otherwise read every header again, so that the work grew with the square of the
// members. A directory is kept only for an archive whose file layer can tell when it changed
// (ArchiveFiles::identity) and only up to kMaxKeptHeaders headers; any other archive is walked
// as before, header by header, in constant memory. A kept directory also knows its members by
// name, so that a line naming one member (no "*" or "?") finds it without comparing the name
// with every header.
#pragma once

#include "install/arj/header.h"

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace install::arj {

inline constexpr std::size_t kMaxKeptHeaders = 65536;

struct MemberDirectory {
  std::vector<ArjHeader> headers;  // the member headers in archive order
  bool bad = false;                // the walk met a bad header, or data past the end, after them
  // The positions in `headers` of the members of each matchKey, in archive order.
  std::unordered_map<std::string, std::vector<std::size_t>> by_name;

  // Fills by_name from the headers.
  void indexNames();
  // The positions, in archive order, of the members a plain pattern (isPlainPattern) matches.
  std::span<const std::size_t> named(std::string_view plain_pattern) const;
};

class MemberDirectories {
 public:
  // The directory kept for the archive of this identity; nullptr when there is none.
  const MemberDirectory* find(const std::string& identity) const;
  // Keeps the directory, its names indexed.
  void keep(const std::string& identity, MemberDirectory directory);

 private:
  std::map<std::string, MemberDirectory> kept_;
};

}  // namespace install::arj
