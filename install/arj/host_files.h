// ArchiveFiles on the host's own file system, for tools, benchmarks and peer tests. Outputs
// are written to "<target>.part" beside the target and renamed over it on commit.
#pragma once

#include "install/arj/archive_io.h"

namespace install::arj {

class HostFiles final : public ArchiveFiles {
 public:
  bool exists(const std::string& path) override;
  std::unique_ptr<ArchiveInput> openArchive(const std::string& path) override;
  std::unique_ptr<MemberOutput> createOutput(const std::string& path) override;
};

}  // namespace install::arj
