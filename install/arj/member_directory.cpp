#include "install/arj/member_directory.h"

namespace install::arj {

const MemberDirectory* MemberDirectories::find(const std::string& identity) const {
  const auto it = kept_.find(identity);
  return it == kept_.end() ? nullptr : &it->second;
}

void MemberDirectories::keep(const std::string& identity, MemberDirectory directory) {
  kept_.insert_or_assign(identity, std::move(directory));
}

}  // namespace install::arj
