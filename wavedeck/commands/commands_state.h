// What the command table and the help side keep for the running copy of the recorder.
#pragma once

#include "wavedeck/commands/command_table.h"
#include "wavedeck/commands/help.h"

#include <map>
#include <string>

namespace wavedeck {

struct CommandsState {
  HINSTANCE instance = 0;                       // the copy of the recorder this belongs to
  std::string helpPath;                         // <program directory>PX-4100.HLP
  int rememberedMenuItem = MENU_ITEM_NONE;  // what WM_MENUSELECT saw last
  bool helpKeyServed = false;  // F1 held in a menu or dialog was answered already
  std::map<UINT, CommandHandler> handlerOverrides;
};

// The state of the recorder running in the current task; a new copy of the recorder in a
// task that an earlier copy used starts afresh.
CommandsState& commandsState();


}  // namespace wavedeck
