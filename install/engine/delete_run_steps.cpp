// [Delete files] (with backups, then a second pass in the Windows directory) and [Run].
#include "install/engine/backup_log.h"
#include "install/engine/post_copy_lines.h"
#include "install/engine/run_record.h"
#include "install/profile/text_helpers.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"

namespace install::engine {

namespace {

using namespace post_copy;

constexpr UINT kShowNormal = 1;   // SW_SHOWNORMAL

bool deletableFile(const std::string& path) {
  const px::DosPath resolved = px::resolveDosPath(path);
  return resolved.error == 0 && resolved.exists && !resolved.isDirectory && px::dos::access(path.c_str(), 2) == 0;
}

}  // namespace

int DeleteFiles(const PostCopyContext& context) {
  if (!sectionHasKeys(context, "Delete files")) return 1;
  return forEachApplyingLine(context, "Delete files", [&context](script::EntryLine& line) {
    // A line whose option is unknown deletes nothing; one whose path would depend on the
    // current directory (the installation disk, maybe) is a path error and deletes nothing.
    const auto directory = optionDirectory(context, line.field(kFieldChars));
    if (!directory) return;
    const auto path = pathIn(*directory, line.field(kFieldChars));
    if (!path) return;
    if (!isFullPath(*path)) {
      failLine(context, kPathErrorLabel, *path);
      return;
    }
    if (!deletableFile(*path)) return;
    // The file goes only once its backup and log lines are written; a deletion that then
    // fails takes them back.
    BackupLog* log = context.backup_log;
    const BackupLog::FileEntries before = log ? log->FileEntriesOf(*path, line.mask) : BackupLog::FileEntries{};
    if (log && log->BackupFile(*path, line.mask, BackupKind::Delete) != 0) {
      failLine(context, kCopyErrorLabel, *path);
      return;
    }
    if (px::dos::remove(path->c_str()) == 0) return;
    if (log) log->RestoreFileEntries(*path, line.mask, before);
    failLine(context, kWriteErrorLabel, *path);
  }) ? 1 : 0;
}

int DeleteWindowsFiles(const PostCopyContext& context) {
  if (!sectionHasKeys(context, "Delete files")) return 1;
  return forEachApplyingLine(context, "Delete files", [&context](script::EntryLine& line) {
    const auto path = pathIn(px::windowsDirectory(), line.field(kFieldChars));
    // Only a file goes: a first field naming a directory (SYSTEM) leaves it standing.
    if (path && deletableFile(*path) && px::dos::remove(path->c_str()) != 0) failLine(context, kWriteErrorLabel, *path);
  }) ? 1 : 0;
}

int RunPrograms(const PostCopyContext& context) {
  if (!sectionHasKeys(context, "Run")) return 1;
  bool all_recorded = true;
  const bool read = forEachApplyingLine(context, "Run", [&context, &all_recorded](script::EntryLine& line) {
    const auto directory = optionDirectory(context, line.field(kFieldChars));
    const std::string program = line.field(kFieldChars);
    const std::string arguments = expanded(context, line.field(kFieldChars));
    // A program of an unknown option is not started by a bare name, nor one whose directory
    // would be taken from the current directory (the installation disk).
    if (!directory || isRelativeDirectory(*directory)) return;
    const auto path = pathIn(*directory, program);
    if (!path) return;
    if (!directory->empty()) {
      px::setCurrentDrive(directory->front());
      px::changeDirectory(*directory);
    }
    const std::string command = *path + " " + arguments;
    const UINT started = WinExec(command.c_str(), kShowNormal);
    if (context.backup_log && !NoteProgramStart(*context.backup_log, *path, started)) all_recorded = false;
  });
  // Every program is started, whatever the log took; a start it could not record is told once,
  // naming the log, after the last one.
  if (!all_recorded) failLine(context, kWriteErrorLabel, context.backup_log->logPath());
  return read ? 1 : 0;
}

}  // namespace install::engine
