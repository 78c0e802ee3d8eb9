// [Program Groups] through DDE with Program Manager (see post_copy.h for the other steps).
#pragma once

#include "install/engine/post_copy.h"

#include "platform/core/types.h"

#include <string>

namespace install::engine {

// How long each command waits for Program Manager's acknowledgement.
inline constexpr DWORD kDdeAckWaitMs = 30000;

// Called by the main window's procedure on WM_DDE_ACK: the first answer to the installer's
// WM_DDE_INITIATE names the server (its atoms are deleted).
void NoteDdeAck(HWND server, LPARAM atoms);

// The command of one [Program Groups] line: ShowGroup + AddItem, ShowGroup + ReplaceItem or
// CreateGroup, parameters holding , ( ) [ ] or " put in double quotes.
std::string ProgramGroupCommand(const std::string& group, const std::string& title, const std::string& program,
                                const std::string& command, int icon_index);

// Opens the conversation from `main_window` (starting PROGMAN.EXE first on Windows 3.1),
// sends each applying line's command and "[ExitProgman(TRUE)]" last. 1 when Program Manager
// carried out every command, 0 when it did not answer, stopped acknowledging or refused one.
// A command it refused (a negative acknowledgement) or left unanswered is told through the
// failure question, naming the item's program or the group.
int CreateProgramGroups(const PostCopyContext& context, HWND main_window, bool start_program_manager);

}  // namespace install::engine
