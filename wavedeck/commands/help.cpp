#include "wavedeck/commands/help.h"

#include "wavedeck/commands/command_table.h"
#include "wavedeck/commands/commands_state.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"

#include "platform/common/common.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/help/winhelp.h"
#include "platform/user/menus/menus.h"
#include "platform/user/winuser.h"

#include <array>
#include <string>

namespace wavedeck {

namespace {

// --- Help contexts of menu items and commands ---
struct CommandContext {
  int item;
  UINT context;
};

constexpr CommandContext kCommandContexts[] = {
    {MENU_ITEM_HELP_SUBMENU, 3157}, {MENU_ITEM_PASTE_SUBMENU, 3253}, {MENU_ITEM_OTHER_SUBMENU, 3031},
    {1010, 3200}, {1020, 3201}, {1030, 3202}, {1031, 3208}, {1040, 3203}, {1050, 3204},
    {1070, 3158}, {1072, 3205}, {1073, 3206}, {1074, 3207}, {1075, 3154}, {1076, 3209},
    {1077, 3210}, {1080, 3155}, {1081, 3156}, {1100, 3157}, {1101, 3157}, {1102, 3157},
    {2010, 3250}, {2020, 3251}, {2030, 3252}, {2041, 3254}, {2042, 3255}, {2043, 3256},
    {2044, 3257}, {2050, 3258}, {2060, 3259}, {2070, 3260}, {2075, 3261}, {2080, 3262},
    {2090, 3264}, {2100, 3265}, {2110, 3263}, {2120, 3266}, {2130, 3269}, {2150, 3267},
    {2160, 3268},
    {3010, 3302}, {3020, 3300}, {3030, 3301}, {3040, 3303}, {3050, 3304}, {3060, 3305},
    {3080, 3307}, {3100, 3311}, {3101, 3315}, {3102, 3312}, {3103, 3314}, {3104, 3313},
    {3110, 3310}, {3130, 3309},
    {61456, 3151},  // Move
    {61472, 3152},  // Minimize
    {61536, 3153},  // Close
    {61728, 3150},  // Restore
};
// Any other id above 5100 (the window list).
constexpr int kWindowListAbove = 5100;
constexpr UINT kWindowListContext = 3400;

// --- Help contexts of screen areas ---
// Rectangles as left, top, right, bottom.
struct Area {
  RECT rect;
  UINT context;
};

// The edit view's menu bar: its four hot spots (kViewMenuHotSpots) in order. Their topics
// open in the help file's main window.
constexpr std::array<UINT, kViewMenuHotSpots.size()> kViewMenuContexts = {3028, 3029, 3030, 3031};
constexpr UINT kMainWindowTopicFirst = 3028;
constexpr UINT kMainWindowTopicLast = 3031;

// The edit view's buttons 1 to 8 and its position readout; the rest of it is 3034.
constexpr Area kViewAreas[] = {
    {{8, 150, 44, 166}, 3021},   {{45, 150, 84, 166}, 3022},  {{85, 150, 125, 166}, 3023},
    {{126, 150, 167, 166}, 3024}, {{168, 150, 209, 166}, 3025}, {{210, 150, 247, 166}, 3033},
    {{248, 150, 285, 166}, 3026}, {{286, 150, 315, 166}, 3027}, {{222, 129, 316, 140}, 3037},
};
constexpr UINT kViewElsewhere = 3034;

struct ClassContext {
  const char* className;
  UINT context;
};
constexpr ClassContext kViewChildContexts[] = {
    {"ProHInd", 3035},
    {"ProInfo", 3036},
    {"ProSel", 3032},
};

// The front panel's buttons 0 to 11, by button number.
constexpr std::array<UINT, kPanelButtonCount> kPanelButtonContexts = {
    3019,  // 0 Stop
    3020,  // 1 Play
    3015,  // 2 Pause
    3017,  // 3 forward
    3016,  // 4 back
    3014,  // 5 volume up
    3013,  // 6 volume down
    3002,  // 7 Exit
    3012,  // 8 File popup
    3001,  // 9 system popup
    3018,  // 10 Record
    3010,  // 11 edit view
};

// The MIDI progress field while a MIDI document is current.
constexpr UINT kMidiProgressContext = 3000;

// The panel's display fields, by field number, tested in this order.
constexpr std::array<UINT, kPanelFieldCount> kPanelFieldContexts = {
    3009, 3009, 3009, 3009,  // 0-3 the four time digits
    3007,                    // 4 title
    3008,                    // 5 information
    3006,                    // 6 document kind
    3003,                    // 7 state lamp
    3004,                    // 8 left meter
    3005,                    // 9 right meter
    3004,                    // 10 meter scale
    3004,                    // 11 progress field
};

bool insideInclusive(const RECT& r, POINT p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

template <std::size_t N>
UINT hitExclusive(const Area (&areas)[N], POINT p, UINT elsewhere) {
  for (const Area& area : areas) {
    if (PtInRect(&area.rect, p)) return area.context;
  }
  return elsewhere;
}

std::string className(HWND window) {
  std::array<char, 64> name{};
  GetClassName(window, name.data(), static_cast<int>(name.size()));
  return name.data();
}

bool midiDocumentCurrent() {
  const Document* doc = currentDocument();
  return doc && doc->kind == DOC_MIDI;
}

UINT panelContext(POINT client) {
  const int button = PanelHitTest(client);
  if (button != PANEL_BACKGROUND) return kPanelButtonContexts[static_cast<std::size_t>(button)];
  if (midiDocumentCurrent() && insideInclusive(kPanelFieldRects[FIELD_MIDI_PROGRESS], client)) {
    return kMidiProgressContext;
  }
  for (std::size_t field = 0; field < kPanelFieldRects.size(); ++field) {
    if (insideInclusive(kPanelFieldRects[field], client)) return kPanelFieldContexts[field];
  }
  return 0;
}

// The window under the cursor and the cursor in its client coordinates.
UINT contextAt(HWND window, POINT client) {
  const std::string name = className(window);
  if (name == "ProMenu") {
    for (std::size_t spot = 0; spot < kViewMenuHotSpots.size(); ++spot) {
      if (PtInRect(&kViewMenuHotSpots[spot], client)) return kViewMenuContexts[spot];
    }
    return 0;
  }
  for (const auto& child : kViewChildContexts) {
    if (name == child.className) return child.context;
  }
  if (name == "Pro") return hitExclusive(kViewAreas, client, kViewElsewhere);
  if (window == program().mainWindow) return panelContext(client);
  return 0;
}

// The directory of the program's module, as GetPathParts gives it, in the ANSI set.
std::string moduleDirectory() {
  std::array<char, 260> path{};
  GetModuleFileName(program().instance, path.data(), static_cast<int>(path.size()));
  std::array<char, 260> directory{};
  GetPathParts(path.data(), nullptr, directory.data());
  std::array<char, 260> ansi{};
  OemToAnsi(directory.data(), ansi.data());
  return ansi.data();
}

void callHelp(HWND window, const std::string& file, UINT command, LPARAM data) {
  WinHelp(window, file.c_str(), command, data);
  program().helpUsed = TRUE;
}

// A help context: 0 opens the index, anything else its topic.
void showContext(HWND window, const std::string& file, UINT context) {
  if (context == 0) {
    callHelp(window, file, HELP_INDEX, 0);
  } else {
    callHelp(window, file, HELP_CONTEXT, static_cast<LPARAM>(context));
  }
}

constexpr WORD kMenuClosedFlags = 0xFFFF;

}  // namespace

void BuildHelpPath() { commandsState().helpPath = moduleDirectory() + RecorderString(IDS_HELP_FILE); }

std::string HelpPath() { return commandsState().helpPath; }

std::string ProgramDirectory() {
  std::string directory = moduleDirectory();
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

UINT GetCommandHelpContext(int item) {
  for (const auto& entry : kCommandContexts) {
    if (entry.item == item) return entry.context;
  }
  if (item > kWindowListAbove) return kWindowListContext;
  return 0;
}

UINT GetCursorHelpContext() {
  POINT cursor{};
  GetCursorPos(&cursor);
  HWND window = WindowFromPoint(cursor);
  if (!window) return 0;
  POINT client = cursor;
  ScreenToClient(window, &client);
  return contextAt(window, client);
}

void OnHelpKey(HWND window) {
  const UINT context = GetCursorHelpContext();
  const std::string path = HelpPath();
  if (context == 0 || (context >= kMainWindowTopicFirst && context <= kMainWindowTopicLast)) {
    showContext(window, path, context);
  } else {
    showContext(window, path + kSecondaryHelpWindow, context);
  }
  BringWindowToTop(program().mainWindow);
}

void OnHelpCommand(HWND window, UINT id, LPARAM) {
  static const char kEmptyKey[] = "";
  switch (id) {
    case CMD_HELP_CONTENTS:
      callHelp(window, HelpPath(), HELP_INDEX, 0);
      break;
    case CMD_HELP_SEARCH:
      callHelp(window, HelpPath(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>(kEmptyKey));
      break;
    case CMD_HELP_ON_HELP:
      callHelp(window, kHelpOnHelpFile, HELP_INDEX, 0);
      break;
    default:
      break;
  }
}

LRESULT OnMenuSelect(HWND, WPARAM wParam, LPARAM lParam) {
  const WORD flags = LOWORD(lParam);
  const WORD menu = HIWORD(lParam);
  int& remembered = commandsState().rememberedMenuItem;
  if ((flags == kMenuClosedFlags && menu == 0) || (flags & MF_SEPARATOR)) {
    remembered = MENU_ITEM_NONE;
  } else if (flags & MF_POPUP) {
    const UINT first = GetMenuItemID(static_cast<HMENU>(wParam), 0);
    if (first >= CMD_HELP_CONTENTS && first <= CMD_HELP_ON_HELP) {
      remembered = MENU_ITEM_HELP_SUBMENU;
    } else if (first >= CMD_PASTE_INSERT && first <= CMD_PASTE_MIX) {
      remembered = MENU_ITEM_PASTE_SUBMENU;
    } else {
      remembered = MENU_ITEM_OTHER_SUBMENU;
    }
  } else {
    remembered = static_cast<int>(wParam);
  }
  return 0;
}

LRESULT OnEnterIdle(HWND window, WPARAM wParam, LPARAM) {
  if (wParam != MSGF_MENU && wParam != MSGF_DIALOGBOX) return 0;
  CommandsState& state = commandsState();
  if ((GetKeyState(VK_F1) & 0x8000) == 0) {
    state.helpKeyServed = false;
    return 0;
  }
  // The loop idles again and again while the key is held: one answer per press.
  if (state.helpKeyServed) return 0;
  state.helpKeyServed = true;
  const int item = state.rememberedMenuItem;
  if (item == MENU_ITEM_NONE) {
    MessageBeep(0);
    return 0;
  }
  showContext(window, HelpPath(), GetCommandHelpContext(item));
  return 0;
}

int RememberedMenuItem() { return commandsState().rememberedMenuItem; }

void QuitHelp(HWND window) {
  if (program().helpUsed) WinHelp(window, HelpPath().c_str(), HELP_QUIT, 0);
}

}  // namespace wavedeck
