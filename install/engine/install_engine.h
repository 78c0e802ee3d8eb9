// InstallEngine: the copy step. It turns the script's [Archive] lines into files and
// directories on the target disk (plain copies, LZ-expanded stage copies, members extracted
// from ARJ archives, new directories) with one progress bar over the step, a disk prompt
// whenever a source is missing and a question after each failure; it also sums the declared
// sizes and starts the outside installers of [Extern]. The dialogs are reached only through
// the routines the caller hands in.
#pragma once

#include "install/arj/member_directory.h"
#include "install/arj/progress.h"
#include "install/engine/slot_archive_files.h"
#include "install/script/script_tables.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace install::engine {

class BackupLog;

// What the show-file routine gets before each file line.
struct ShownFile {
  std::string archive_path;
  std::string source;        // the member, or the source path of a copy
  std::string target_path;
};

struct EngineRoutines {
  std::function<void(const ShownFile&)> show_file;                 // ShowCurrentFileCallback
  std::function<int(DWORD percent)> progress;                       // ProgressCallback: 2 cancels
  // DiskPromptCallback: asks for the disk with this label; may change the source path.
  // 0 when the user confirmed, otherwise the step's result (2 for Cancel).
  std::function<int(const std::string& label, std::string& source_path)> disk_prompt;
  // The failure question: the label ("Install copy error:", ...) and the upper-cased target.
  // True (Yes) ends the step with the failing result, false (No) goes on with the next line.
  std::function<bool(const std::string& label, const std::string& target_path)> failure_question;
};

enum class EntryKind { Extract, Stage, Copy, Directory };

// One [Archive] line.
struct ArchiveEntry {
  std::uint32_t mask = 0;
  std::string disk;      // at most 19 characters
  std::string file;
  std::string member;
  std::string option;
  std::string target;
  std::int32_t size_bytes = 0;
  EntryKind kind = EntryKind::Directory;
};

ArchiveEntry ParseArchiveEntry(std::string_view line);

// Whether a DOS path names an existing file or directory.
bool PathExists(const std::string& path);

class InstallEngine {
 public:
  InstallEngine(profile::ProfileReader& reader, std::string script_path, std::string start_directory);

  script::OptionTable options;
  std::vector<script::DiskRecord> disks;
  std::string source_path;        // SourcePath: where the current disk's files are
  std::string main_disk_name;     // [Product Info] Maindisk, asked for after [Extern]

  // The log opens after the outside installers of [Extern] were started: their starts go
  // into it now. A start it could not take is told when the copy step begins.
  void setBackupLog(BackupLog* log);
  // The script in use (the installer switches to its working copy).
  void setScriptPath(std::string path) { script_path_ = std::move(path); }

  // The disk prompt for the first disk record whose name contains `disk_name`: the source path
  // starts as the record's path, and an answered prompt stores the new path in the record.
  // 0 when the user confirmed, otherwise the prompt's result.
  int PromptForDisk(const std::string& disk_name, const EngineRoutines& routines);

  DWORD SumInstallSize(const script::LineFilter& filter, bool count_externals);
  int InstallArchiveSection(const script::LineFilter& filter, const EngineRoutines& routines);
  int RunExternInstallers(const script::LineFilter& filter, const EngineRoutines& routines);
  int CopyFileWithProgress(const std::string& source, const std::string& target);
  int ExtractArchive(const std::string& archive_path, const std::string& member, const std::string& target_path);
  // For a new .inf target: the first existing oem*.inf in the target's directory whose
  // [section] key (named by [Install Oemfile]) contains the match text becomes the target.
  int ReuseOemInfName(std::string& target_path, const std::string& target_name);

  // Sets the progress routine (none: no calls) and ProgressStep (0 switches progress off);
  // BytesDone starts again at 0.
  void StartProgress(std::function<int(DWORD percent)> routine, DWORD progress_step);
  const arj::CopyProgress& progress() const { return progress_; }
  profile::FileSlots& slots() { return reader_.slots(); }

 private:
  struct LineStep;
  int installLine(const ArchiveEntry& entry, const EngineRoutines& routines);
  int stageArchive(const ArchiveEntry& entry, const std::string& target_path, const EngineRoutines& routines);
  int extractMember(const ArchiveEntry& entry, const std::string& target_path, const EngineRoutines& routines);
  int copyMember(const ArchiveEntry& entry, const std::string& target_path, const EngineRoutines& routines);
  int askAfterFailure(const char* label, const std::string& target_path, int result, const EngineRoutines& routines);
  DWORD sumSection(const char* section, std::size_t size_field, const script::LineFilter& filter);
  bool windowsReaderHasKeys(const char* section) const;
  bool wantsOemInfReuse(const std::string& target_name) const;
  int callProgress(DWORD value);
  std::string archiveDirectory(const ArchiveEntry& entry) const;
  // A "TEMP" line: its archive was staged into the Windows directory.
  static bool isStaged(const ArchiveEntry& entry);
  // Whether the target's drive has room for the line: the larger of its declared size and
  // `source_bytes`, what the source itself says it writes.
  bool hasRoomFor(const ArchiveEntry& entry, std::uint64_t source_bytes, const std::string& target_path) const;
  // The original size an archive's header gives the member (the largest, when the name
  // matches several); nothing when the archive or member can't be found.
  std::optional<std::uint64_t> memberBytes(const std::string& archive_path, const std::string& member);
  static std::optional<std::uint64_t> fileBytes(const std::string& path);

  profile::ProfileReader& reader_;
  std::string script_path_;
  std::string start_directory_;
  arj::CopyProgress progress_;
  // The member headers of the archives this install has walked, while each is unchanged.
  arj::MemberDirectories member_directories_;
  // The archive left open between consecutive members of it while the archive section runs
  // (keeping_archive_); released by every other kind of line, another archive, a disk prompt
  // and the section's end.
  KeptArchive kept_archive_;
  bool keeping_archive_ = false;
  DWORD bytes_since_call_ = 0;
  BackupLog* backup_log_ = nullptr;
  // [Extern] starts not yet on record in the log: program, WinExec's answer.
  std::vector<std::pair<std::string, UINT>> extern_starts_;
};

}  // namespace install::engine
