/*
 * Records in the uninstall log whether each program the installer ran actually started.
 */
#include "install/engine/run_record.h"

#include "install/engine/backup_log.h"
#include "install/engine/directories.h"
#include "install/engine/temporary_target.h"

#include "platform/kernel/profile.h"

#include <string>

namespace install::engine {

bool NoteProgramStart(const BackupLog& log, std::string_view program, UINT result) {
  const std::string directory = DirectoryOf(log.logPath());
  // The directory ends in a backslash, which is cut off before the folders are made. A root such
  // as "C:\" (3 characters) is skipped.
  if (directory.size() > 3) MakeDirectoryPath(std::string_view(directory).substr(0, directory.size() - 1));
  // For example, a WinExec answer of 2 is stored as "not started, 2".
  const std::string value = result >= kFirstStartedResult ? "started" : "not started, " + std::to_string(result);
  return WritePrivateProfileString("Run", std::string(program).c_str(), value.c_str(), log.logPath().c_str()) != FALSE;
}

}  // namespace install::engine
