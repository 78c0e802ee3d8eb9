#include "install/engine/install_engine.h"

#include "install/arj/arj_extractor.h"
#include "install/engine/backup_log.h"
#include "install/engine/directories.h"
#include "install/engine/lz_copy.h"
#include "install/engine/post_copy_lines.h"
#include "install/engine/run_record.h"
#include "install/engine/slot_writer.h"
#include "install/engine/temporary_target.h"
#include "install/profile/text_helpers.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace install::engine {

namespace {

using namespace install::script;
using profile::JoinPath;
using profile::ToUpperText;

constexpr std::size_t kFieldChars = 256;
constexpr DWORD kChunkBytes = 256;
constexpr DWORD kFullProgress = 100;
constexpr char kInstallError[] = "Install Error:";
using post_copy::kPathErrorLabel;
constexpr char kCopyError[] = "Install copy error:";
constexpr UINT kShowCommand = 5;   // SW_SHOW

bool endsWithArj(std::string_view file) {
  const std::string upper = ToUpperText(file);
  return upper.size() >= 3 && upper.compare(upper.size() - 3, 3, "ARJ") == 0;
}

// A directory and a target name as the user reads them in a failure box, also when the two
// could not be joined into one path.
std::string shownPath(const std::string& directory, const std::string& target) {
  if (directory.empty() || target.empty() || directory.back() == '\\' || target.starts_with('\\')) {
    return directory + target;
  }
  return directory + "\\" + target;
}

// Whether both paths name one existing file; the second (a target, mostly new) is looked at
// first.
bool sameFile(const std::string& a, const std::string& b) {
  return PathExists(b) && pxSameFile(a.c_str(), b.c_str());
}

}  // namespace

bool PathExists(const std::string& path) {
  const px::DosPath resolved = px::resolveDosPath(path);
  return resolved.error == 0 && resolved.exists;
}

ArchiveEntry ParseArchiveEntry(std::string_view line) {
  EntryLine fields(line);
  ArchiveEntry entry;
  entry.mask = fields.mask;
  entry.disk = fields.field(kDiskNameChars + 1);
  entry.file = fields.field(kFieldChars);
  entry.member = fields.field(kFieldChars);
  entry.option = fields.field(kFieldChars);
  entry.target = fields.field(kFieldChars);
  entry.size_bytes = fields.fields.ParseNumber(0);
  const bool archive = endsWithArj(entry.file);
  // An archive line with no member on a "TEMP" disk stays a stage line that has nothing to
  // do (the archive is already in the Windows directory).
  if (archive) {
    entry.kind = entry.member.empty() ? EntryKind::Stage : EntryKind::Extract;
  } else {
    entry.kind = entry.member.empty() ? EntryKind::Directory : EntryKind::Copy;
  }
  return entry;
}

InstallEngine::InstallEngine(profile::ProfileReader& reader, std::string script_path, std::string start_directory)
    : source_path(start_directory), reader_(reader), script_path_(std::move(script_path)),
      start_directory_(std::move(start_directory)) {}

bool InstallEngine::windowsReaderHasKeys(const char* section) const {
  std::array<char, 64> keys{};
  return GetPrivateProfileString(section, nullptr, "", keys.data(), static_cast<int>(keys.size()),
                                 script_path_.c_str()) > 0;
}

DWORD InstallEngine::sumSection(const char* section, std::size_t size_field, const LineFilter& filter) {
  DWORD total = 0;
  for (const std::string& text : reader_.ReadProfileSectionLines(section, script_path_)) {
    EntryLine line(text);
    if (line.mask == 0) break;
    if (!filter.applies(line.mask)) continue;
    for (std::size_t field = 1; field < size_field; ++field) line.field();
    total += static_cast<DWORD>(std::max(line.fields.ParseNumber(0), 0));
  }
  return total;
}

DWORD InstallEngine::SumInstallSize(const LineFilter& filter, bool count_externals) {
  DWORD total = sumSection("Archive", 6, filter);
  if (count_externals && windowsReaderHasKeys("Extern")) total += sumSection("Extern", 3, filter);
  return total;
}

void InstallEngine::setBackupLog(BackupLog* log) {
  backup_log_ = log;
  if (!log) return;
  // A start the log could not take stays behind, to be told before the copy begins.
  std::erase_if(extern_starts_,
                [log](const std::pair<std::string, UINT>& start) { return NoteProgramStart(*log, start.first, start.second); });
}

int InstallEngine::callProgress(DWORD value) { return progress_.routine ? progress_.routine(value) : 0; }

void InstallEngine::StartProgress(std::function<int(DWORD percent)> routine, DWORD progress_step) {
  progress_.routine = std::move(routine);
  progress_.progress_step = progress_step;
  progress_.bytes_done = 0;
  progress_.extractor_since_call_bytes = 0;
  bytes_since_call_ = 0;
}

int InstallEngine::InstallArchiveSection(const LineFilter& filter, const EngineRoutines& routines) {
  // An outside installer's start that is not on record in the log is told before any file is
  // copied, naming the log: Yes ends the installation there, No goes on without the record.
  if (backup_log_ && !extern_starts_.empty()) {
    extern_starts_.clear();
    const int told = askAfterFailure(kInstallError, backup_log_->logPath(), kResultWriteFailed, routines);
    if (told != kResultDone) return told;
  }
  StartProgress(routines.progress, 0);
  const DWORD total = SumInstallSize(filter, false);
  if (total == 0) return kResultCancelled;
  progress_.progress_step = std::max<DWORD>(total / 100, 1);
  const auto lines = reader_.ReadProfileSectionLines("Archive", script_path_);
  if (lines.empty()) return kResultScriptError;
  // Consecutive members of one archive read it through one open while it is unchanged.
  struct KeepingArchives {
    InstallEngine& engine;
    explicit KeepingArchives(InstallEngine& e) : engine(e) { engine.keeping_archive_ = true; }
    ~KeepingArchives() {
      engine.keeping_archive_ = false;
      engine.kept_archive_.release();
    }
    KeepingArchives(const KeepingArchives&) = delete;
    KeepingArchives& operator=(const KeepingArchives&) = delete;
  } keeping(*this);
  for (const std::string& line : lines) {
    const ArchiveEntry entry = ParseArchiveEntry(line);
    if (entry.mask == 0) return kResultScriptError;
    if (!filter.applies(entry.mask)) continue;
    const int result = installLine(entry, routines);
    if (result != kResultDone) return result;
  }
  callProgress(kFullProgress);
  return kResultDone;
}

int InstallEngine::installLine(const ArchiveEntry& entry, const EngineRoutines& routines) {
  // Every line starts with no directory. A line that writes into the option's directory and
  // names no option, or one that is not in the table, is a path error: it never writes
  // relative to the current directory, which may be the installation disk.
  std::string directory;
  if (entry.kind != EntryKind::Stage) {
    const auto found = entry.option.empty() ? std::nullopt : LookupOptionPath(options, entry.option);
    if (!found) return askAfterFailure(kPathErrorLabel, entry.target, kResultTargetFailed, routines);
    directory = *found;
    // A directory without its drive and root ("SAMPLES", "C:SAMPLES") would be taken from the
    // current directory too.
    if (!post_copy::isFullPath(directory)) {
      return askAfterFailure(kPathErrorLabel, shownPath(directory, entry.target), kResultTargetFailed, routines);
    }
  }
  const bool target_stays_inside =
      StaysInsideDirectory(entry.target) || (entry.kind == EntryKind::Directory && entry.target.empty());
  const auto target_path = JoinPath(directory, "", entry.target);
  if (entry.kind != EntryKind::Stage && (!target_stays_inside || !target_path)) {
    return askAfterFailure(kPathErrorLabel, shownPath(directory, entry.target), kResultTargetFailed, routines);
  }
  std::string target = target_path.value_or("");
  if (entry.kind != EntryKind::Stage && wantsOemInfReuse(entry.target)) ReuseOemInfName(target, entry.target);
  if (entry.kind != EntryKind::Directory && routines.show_file) {
    const std::string archive = JoinPath(archiveDirectory(entry), "", entry.file).value_or("");
    routines.show_file({archive, entry.kind == EntryKind::Copy ? JoinPath(source_path, "", entry.member).value_or("")
                                                               : entry.member,
                        target});
  }
  if (entry.kind != EntryKind::Extract) kept_archive_.release();
  switch (entry.kind) {
    case EntryKind::Stage: return stageArchive(entry, target, routines);
    case EntryKind::Extract: return extractMember(entry, target, routines);
    case EntryKind::Copy: return copyMember(entry, target, routines);
    case EntryKind::Directory:
      if (CreateTargetDirectory(target) != kResultDone) {
        return askAfterFailure(kPathErrorLabel, target, kResultTargetFailed, routines);
      }
      return kResultDone;
  }
  return kResultDone;
}

bool InstallEngine::isStaged(const ArchiveEntry& entry) { return ToUpperText(entry.disk).find("TEMP") != std::string::npos; }

std::string InstallEngine::archiveDirectory(const ArchiveEntry& entry) const {
  return isStaged(entry) ? px::windowsDirectory() : source_path;
}

int InstallEngine::stageArchive(const ArchiveEntry& entry, const std::string&, const EngineRoutines& routines) {
  if (isStaged(entry)) return kResultDone;
  const auto staged = JoinPath(px::windowsDirectory(), "", entry.file);
  if (!StaysInsideDirectory(entry.file) || !staged) {
    return askAfterFailure(kCopyError, staged.value_or(entry.file), kResultSourceMissing, routines);
  }
  for (;;) {
    const auto archive = JoinPath(source_path, "", entry.file);
    if (!archive) return askAfterFailure(kCopyError, *staged, kResultSourceMissing, routines);
    // Only a file that is not there is asked for by its disk; a damaged one or a full drive is
    // told by the failure question.
    const LzSource source = ExamineLzSource(*archive);
    LzCopyResult result = source.state;
    if (result == LzCopyResult::Done) {
      if (!hasRoomFor(entry, source.expanded_bytes, *staged)) {
        return askAfterFailure(kCopyError, *staged, kResultWriteFailed, routines);
      }
      result = LzCopyExpanded(*archive, *staged);
    }
    switch (result) {
      case LzCopyResult::Done: return kResultDone;
      case LzCopyResult::SourceDamaged: return askAfterFailure(kCopyError, *archive, kResultWriteFailed, routines);
      case LzCopyResult::WriteFailed: return askAfterFailure(kCopyError, *staged, kResultWriteFailed, routines);
      case LzCopyResult::SourceMissing: break;
    }
    if (!routines.disk_prompt) return kResultSourceMissing;
    const int prompt = PromptForDisk(entry.disk, routines);
    if (prompt != kResultDone) return prompt;
  }
}

bool InstallEngine::hasRoomFor(const ArchiveEntry& entry, std::uint64_t source_bytes, const std::string& target_path) const {
  const std::uint64_t declared = static_cast<std::uint64_t>(std::max(entry.size_bytes, 0));
  const std::uint64_t needed = std::max(declared, source_bytes);
  return needed == 0 || (!target_path.empty() && px::driveFreeBytes(target_path.front()) >= needed);
}

std::optional<std::uint64_t> InstallEngine::memberBytes(const std::string& archive_path, const std::string& member) {
  SlotArchiveFiles files(reader_.slots());
  if (!files.exists(arj::normaliseArchiveName(archive_path))) return std::nullopt;
  arj::CopyProgress no_progress;
  arj::ArjExtractor lister(files, no_progress, &member_directories_);
  if (lister.ArjMain(4, arj::InstallCommand{{"", "l", archive_path, member}}) != arj::kArjOk) return std::nullopt;
  std::uint64_t largest = 0;
  for (const arj::ArjHeader& header : lister.listing()) largest = std::max<std::uint64_t>(largest, header.original_bytes);
  return largest;
}

std::optional<std::uint64_t> InstallEngine::fileBytes(const std::string& path) {
  px::dos::find_t found;
  if (px::dos::_dos_findfirst(path.c_str(), px::dos::_A_NORMAL, &found) != 0) return std::nullopt;
  return found.size;
}

namespace {

// A failure that leaves the target file as it was: nothing was written over it. A copy
// cancelled mid-file (30) drops its temporary file; a cancelled extraction (2) finishes its
// member first.
bool leavesTargetAsItWas(int result) {
  return result == kResultArchiveErrors || result == kResultSourceMissing || result == kResultTargetFailed ||
         result == kResultWriteFailed || result == kResultUserCancelled;
}

// The log entries a file's backup writes stand once something was written over the file; a
// copy that fails before that, or that leaves the old file in place, puts them back.
class PendingFileEntries {
 public:
  PendingFileEntries(BackupLog* log, const std::string& path, std::uint32_t mask) : log_(log), path_(path), mask_(mask) {
    if (!log_) return;
    before_ = log_->FileEntriesOf(path_, mask_);
    backed_up_ = log_->BackupFile(path_, mask_, BackupKind::Replace) == 0;
  }
  PendingFileEntries(const PendingFileEntries&) = delete;
  PendingFileEntries& operator=(const PendingFileEntries&) = delete;
  ~PendingFileEntries() {
    if (log_ && !kept_) log_->RestoreFileEntries(path_, mask_, before_);
  }
  // False when backups are on and the file's backup could not be made: the file must stay.
  bool mayReplace() const { return backed_up_; }
  // Called with each copy's result: any result but one that left the target alone keeps them.
  void settle(int result) {
    if (!leavesTargetAsItWas(result)) kept_ = true;
  }

 private:
  BackupLog* log_;
  std::string path_;
  std::uint32_t mask_;
  BackupLog::FileEntries before_;
  bool backed_up_ = true;
  bool kept_ = false;
};

}  // namespace

int InstallEngine::extractMember(const ArchiveEntry& entry, const std::string& target_path,
                                 const EngineRoutines& routines) {
  if (!StaysInsideDirectory(entry.file)) {
    return askAfterFailure(kInstallError, target_path, kResultArchiveErrors, routines);
  }
  PendingFileEntries logged(backup_log_, target_path, entry.mask);
  if (!logged.mayReplace()) return askAfterFailure(kInstallError, target_path, kResultTargetFailed, routines);
  for (;;) {
    const auto archive = JoinPath(archiveDirectory(entry), "", entry.file);
    // Another archive's file is not held open while this one is read.
    if (!archive || kept_archive_.path != arj::normaliseArchiveName(*archive)) kept_archive_.release();
    if (!archive) return askAfterFailure(kInstallError, target_path, kResultArchiveErrors, routines);
    // The member's own header says how much it writes; a line that declares less does not
    // make it fit.
    const auto member_bytes = memberBytes(*archive, entry.member);
    if (member_bytes && !hasRoomFor(entry, *member_bytes, target_path)) {
      return askAfterFailure(kInstallError, target_path, kResultWriteFailed, routines);
    }
    const int result = ExtractArchive(*archive, entry.member, target_path);
    logged.settle(result);
    if (result == kResultDone) return kResultDone;
    // After a failure the next member opens its archive afresh, as every member did.
    kept_archive_.release();
    if (result == kResultArchiveErrors) return askAfterFailure(kInstallError, target_path, result, routines);
    // An archive staged into the Windows directory comes from no disk: asking for one would
    // ask for ever.
    if (result == kResultSourceMissing && isStaged(entry)) return askAfterFailure(kInstallError, target_path, result, routines);
    if (result != kResultSourceMissing || !routines.disk_prompt) return result;
    const int prompt = PromptForDisk(entry.disk, routines);
    if (prompt != kResultDone) return prompt;
  }
}

int InstallEngine::copyMember(const ArchiveEntry& entry, const std::string& target_path,
                              const EngineRoutines& routines) {
  if (!StaysInsideDirectory(entry.member)) {
    return askAfterFailure(kCopyError, target_path, kResultSourceMissing, routines);
  }
  PendingFileEntries logged(backup_log_, target_path, entry.mask);
  if (!logged.mayReplace()) return askAfterFailure(kCopyError, target_path, kResultTargetFailed, routines);
  for (;;) {
    // A source path too long to join fails the line; no disk would make it shorter.
    const auto source = JoinPath(source_path, "", entry.member);
    if (!source) return askAfterFailure(kCopyError, target_path, kResultSourceMissing, routines);
    const auto source_bytes = fileBytes(*source);
    if (source_bytes && !hasRoomFor(entry, *source_bytes, target_path)) {
      return askAfterFailure(kCopyError, target_path, kResultWriteFailed, routines);
    }
    const int result = CopyFileWithProgress(*source, target_path);
    logged.settle(result);
    if (result == kResultDone) return kResultDone;
    if (result == kResultSourceMissing && routines.disk_prompt) {
      const int prompt = PromptForDisk(entry.disk, routines);
      if (prompt != kResultDone) return prompt;
      continue;
    }
    return askAfterFailure(kCopyError, target_path, result, routines);
  }
}

int InstallEngine::PromptForDisk(const std::string& disk_name, const EngineRoutines& routines) {
  kept_archive_.release();  // the disk it is on may be taken out
  if (!routines.disk_prompt) return kResultCancelled;
  DiskRecord* disk = FindDisk(disks, disk_name);
  if (disk) source_path = disk->path;
  const int result = routines.disk_prompt(disk ? disk->label : disk_name, source_path);
  if (result == kResultDone && disk) disk->path = source_path;
  return result;
}

int InstallEngine::askAfterFailure(const char* label, const std::string& target_path, int result,
                                   const EngineRoutines& routines) {
  const bool end_step = !routines.failure_question || routines.failure_question(label, ToUpperText(target_path));
  return end_step ? result : kResultDone;
}

int InstallEngine::ExtractArchive(const std::string& archive_path, const std::string& member,
                                  const std::string& target_path) {
  if (sameFile(arj::normaliseArchiveName(archive_path), target_path)) return kResultDone;
  SlotArchiveFiles files(reader_.slots());
  files.confineOutputsTo(DirectoryOf(target_path));
  if (keeping_archive_) files.keepArchivesIn(&kept_archive_);
  arj::ArjExtractor extractor(files, progress_, &member_directories_);
  return extractor.ExtractArchive(archive_path, member, target_path);
}

int InstallEngine::CopyFileWithProgress(const std::string& source, const std::string& target) {
  if (sameFile(source, target)) return kResultDone;
  profile::ScopedSlot input(slots(), source, profile::SlotMode::Read);
  if (!input.isOpen()) return kResultSourceMissing;
  int made_slot = profile::kNoSlot;
  auto temporary = TemporaryTarget::openedIn(slots(), target, made_slot);
  if (!temporary) return kResultTargetFailed;
  profile::ScopedSlot output(slots(), made_slot);
  SlotWriter writer(slots(), output.slot());
  const DWORD step = progress_.progress_step;
  const std::size_t chunk_bytes = (step >= 1 && step <= 255) ? step : kChunkBytes;
  std::array<BYTE, kChunkBytes> buffer{};
  for (;;) {
    const std::size_t got = slots().ReadFileSlot(buffer.data(), 1, chunk_bytes, input.slot());
    if (got < chunk_bytes && slots().HasFileSlotError(input.slot())) return kResultWriteFailed;
    if (!writer.write(std::span(buffer).first(got))) return kResultWriteFailed;
    if (step > 0) {
      progress_.bytes_done += static_cast<DWORD>(got);
      bytes_since_call_ += static_cast<DWORD>(got);
      if (bytes_since_call_ >= step) {
        if (callProgress(progress_.bytes_done / step) == arj::kProgressCancel) return kResultUserCancelled;
        bytes_since_call_ = 0;
      }
    }
    if (got < chunk_bytes) break;
  }
  if (!writer.flush() || input.close() != 0 || output.close() != 0) return kResultWriteFailed;
  return temporary->commit() ? kResultDone : kResultTargetFailed;
}

bool InstallEngine::wantsOemInfReuse(const std::string& target_name) const {
  if (ToUpperText(target_name).find(".INF") == std::string::npos) return false;
  char value[kFieldChars] = {};
  GetPrivateProfileString("Install Oemfile", target_name.c_str(), "", value, sizeof value, script_path_.c_str());
  return std::string_view(value).size() > 3;
}

int InstallEngine::ReuseOemInfName(std::string& target_path, const std::string& target_name) {
  if (PathExists(target_path)) return 1;
  const std::string line = reader_.ReadProfileSection("Install Oemfile", target_name, "", kFieldChars, script_path_);
  profile::FieldCursor fields(line);
  const std::string section = fields.NextField(kFieldChars).value_or("");
  const std::string key = fields.NextField(kFieldChars).value_or("");
  const std::string match = ToUpperText(fields.NextField(kFieldChars).value_or(""));
  const std::string directory = DirectoryOf(target_path);
  const std::string pattern = directory + "oem*.inf";
  px::dos::find_t found;
  for (unsigned error = px::dos::_dos_findfirst(pattern.c_str(), px::dos::_A_NORMAL, &found); error == 0;
       error = px::dos::_dos_findnext(&found)) {
    const std::string candidate = directory + found.name;
    char value[kFieldChars] = {};
    GetPrivateProfileString(section.c_str(), key.c_str(), "", value, sizeof value, candidate.c_str());
    if (ToUpperText(value).find(match) != std::string::npos) {
      target_path = candidate;
      break;
    }
  }
  return 1;
}

int InstallEngine::RunExternInstallers(const LineFilter& filter, const EngineRoutines& routines) {
  if (!windowsReaderHasKeys("Extern")) return kResultDone;
  const auto lines = reader_.ReadProfileSectionLines("Extern", script_path_);
  if (lines.empty()) return kResultDone;
  const auto cancel = [this] {
    source_path = start_directory_;
    px::setCurrentDrive(start_directory_.empty() ? 'C' : start_directory_.front());
    return kResultUserCancelled;
  };
  for (const std::string& text : lines) {
    EntryLine line(text);
    if (line.mask == 0) return kResultScriptError;
    if (!filter.applies(line.mask)) continue;
    const std::string disk = line.field(kDiskNameChars + 1);
    const std::string command = line.field(kFieldChars);
    auto program = JoinPath(source_path, "", command);
    while (!program || !PathExists(*program)) {
      if (PromptForDisk(disk, routines) != kResultDone) return cancel();
      program = JoinPath(source_path, "", command);
    }
    px::setCurrentDrive(program->front());
    extern_starts_.push_back({*program, WinExec(program->c_str(), kShowCommand)});
  }
  source_path = start_directory_;
  if (!start_directory_.empty()) px::setCurrentDrive(start_directory_.front());
  while (!PathExists(script_path_)) {
    if (PromptForDisk(main_disk_name, routines) != kResultDone) return cancel();
  }
  return kResultDone;
}

}  // namespace install::engine
