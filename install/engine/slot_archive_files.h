// The ARJ extractor's file layer on the installer's file slots: archives are read through a
// slot, each member is written through the other slot to a temporary file in the target's
// directory and moved over the target only when the extractor commits it (its CRC matched).
#pragma once

#include "install/arj/archive_io.h"
#include <optional>
#include <string_view>
#include "install/profile/file_slots.h"

namespace install::engine {

class SlotArchiveFiles final : public arj::ArchiveFiles {
 public:
  explicit SlotArchiveFiles(profile::FileSlots& slots) : slots_(slots) {}

  // Outputs are refused unless they lie directly in this directory ("C:\APP\" form); empty
  // for no restriction.
  void confineOutputsTo(std::string directory) { confined_to_ = std::move(directory); }

  bool exists(const std::string& path) override;
  std::unique_ptr<arj::ArchiveInput> openArchive(const std::string& path) override;
  // The host file the DOS path names (device and inode), with its size and times; empty while
  // its times are too fresh to show a next change.
  std::string identity(const std::string& path) override;
  std::unique_ptr<arj::MemberOutput> createOutput(const std::string& path) override;

 private:
  bool outputAllowed(const std::string& path) const;

  profile::FileSlots& slots_;
  std::string confined_to_;
};

// OpenArchiveFile's mode letters: R, W or A (first letter, any case) choose the slot mode.
std::optional<profile::SlotMode> ArchiveFileMode(std::string_view mode_text);

}  // namespace install::engine
