/*
 * Keeps header lists per archive identity and indexes each by the matchKey of its members' bare
 * names, so a plain pattern finds its members with one lookup. keep indexes a directory before
 * storing it, replacing any directory already kept under that identity.
 */
#include "install/arj/member_directory.h"

#include "install/arj/name_match.h"

namespace install::arj {

void MemberDirectory::indexNames() {
  by_name.clear();
  // Members sharing a key all collect under it, in archive order.
  for (std::size_t i = 0; i < headers.size(); ++i) by_name[matchKey(headers[i].bareName())].push_back(i);
}

std::span<const std::size_t> MemberDirectory::named(std::string_view plain_pattern) const {
  const auto it = by_name.find(matchKey(plain_pattern));
  // An unknown name gives an empty span; a found one points into by_name and lasts as long as the
  // directory is unchanged.
  if (it == by_name.end()) return {};
  return it->second;
}

const MemberDirectory* MemberDirectories::find(const std::string& identity) const {
  const auto it = kept_.find(identity);
  return it == kept_.end() ? nullptr : &it->second;
}

void MemberDirectories::keep(const std::string& identity, MemberDirectory directory) {
  directory.indexNames();
  kept_.insert_or_assign(identity, std::move(directory));
}

}  // namespace install::arj
