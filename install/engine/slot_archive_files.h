// The ARJ extractor's file layer on the installer's file slots: archives are read through a
// slot, each member is written through the other slot to a temporary file in the target's
// directory and moved over the target only when the extractor commits it (its CRC matched).
#pragma once

#include "install/arj/archive_io.h"
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "install/profile/file_slots.h"

namespace install::engine {

// An archive left open after one member for the next member of the same archive, with the
// identity its file had when it was opened: it is used again only while the file's identity
// is still that one. The install step that keeps it releases it when a line of another kind
// or another archive comes, before a disk prompt and at its end.
struct KeptArchive {
  std::string path;
  std::string identity;
  std::unique_ptr<arj::ArchiveInput> input;

  void release() {
    input.reset();
    path.clear();
    identity.clear();
  }
};

class SlotArchiveFiles final : public arj::ArchiveFiles {
 public:
  explicit SlotArchiveFiles(profile::FileSlots& slots) : slots_(slots) {}

  // Outputs are refused unless they lie directly in this directory ("C:\APP\" form); empty
  // for no restriction.
  void confineOutputsTo(std::string directory) { confined_to_ = std::move(directory); }
  // Archives are opened into `kept` (or taken from it when it holds the same archive, its file
  // unchanged), while the file calls are not logged: the open then stands for what opening
  // the file again would do (its failure point is asked), and reads as a fresh open reads.
  void keepArchivesIn(KeptArchive* kept) { kept_ = kept; }

  bool exists(const std::string& path) override;
  std::unique_ptr<arj::ArchiveInput> openArchive(const std::string& path) override;
  // The host file the DOS path names (device and inode), with its size and times; empty while
  // its times are too fresh to show a next change.
  std::string identity(const std::string& path) override;
  std::unique_ptr<arj::MemberOutput> createOutput(const std::string& path) override;

 private:
  bool outputAllowed(const std::string& path) const;
  std::unique_ptr<arj::ArchiveInput> openSlotInput(const std::string& path);
  static std::string identityOf(const std::string& path);

  profile::FileSlots& slots_;
  std::string confined_to_;
  KeptArchive* kept_ = nullptr;
  // The last identity asked for, and of which path (the extractor asks it just before it opens).
  std::string identity_path_;
  std::string identity_;
};

// OpenArchiveFile's mode letters: R, W or A (first letter, any case) choose the slot mode.
std::optional<profile::SlotMode> ArchiveFileMode(std::string_view mode_text);

}  // namespace install::engine
