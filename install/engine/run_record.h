// The uninstall log's record of the programs the installer started ([Extern] before the copy,
// [Run] at the end): WinExec's answer is kept, so a program that never ran is on record.
#pragma once

#include "platform/core/types.h"

#include <string_view>

namespace install::engine {

class BackupLog;

// WinExec's answers above 31 mean the program was started.
inline constexpr UINT kFirstStartedResult = 32;

// [Run] <program> = "started", or "not started, <WinExec's answer>" in tarvo.log (the log's
// folder is made when missing). The program is keyed by its path; its arguments are left out.
// False when the log could not take the record.
bool NoteProgramStart(const BackupLog& log, std::string_view program, UINT result);

}  // namespace install::engine
