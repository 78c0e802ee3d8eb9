// Program Manager (PROGMAN.EXE, module "PROGMAN"): the DDE server installers talk to. It
// answers WM_DDE_INITIATE for application and topic "PROGMAN", carries out the execute
// commands CreateGroup, ShowGroup, AddItem, ReplaceItem and ExitProgman, acknowledges each
// execute (negatively, status 0, when a command is unknown or its groups-file write failed),
// keeps its groups and items in C:\WINDOWS\PXGROUPS.INI (one section per group, one
// "Item<n>=title,command,icon file,icon index" key per item) and lists them in its window.
// The failure points "dde.noanswer" and "dde.noack" make it silent to initiates or executes.
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/resources.h"
#include "platform/outside/outside.h"
#include "platform/outside/progman_commands.h"
#include "platform/outside/programloop.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <string>
#include <vector>

namespace px::outside {

namespace {

constexpr char kProgmanClass[] = "Progman";
constexpr char kService[] = "PROGMAN";
constexpr WORD kAckPositive = 0x8000;
constexpr int kLineHeight = 16;
constexpr int kMargin = 4;

struct ProgmanState {
  HWND window = 0;
  std::string current_group;
};

ProgmanState& progman() { return machine().state<ProgmanState>(); }

std::string atomName(ATOM atom) {
  char name[256] = {};
  if (atom != 0) GlobalGetAtomName(atom, name, sizeof name);
  return name;
}

bool isService(ATOM atom) { return atom == 0 || equalNoCase(atomName(atom), kService); }

std::vector<std::string> keysOf(const std::string& section) {
  std::vector<char> keys(32768, '\0');
  const int chars = GetPrivateProfileString(section.c_str(), nullptr, "", keys.data(), static_cast<int>(keys.size()),
                                            kProgmanGroupsFile);
  std::vector<std::string> names;
  for (int at = 0; at < chars;) {
    names.emplace_back(keys.data() + at);
    at += static_cast<int>(names.back().size()) + 1;
  }
  return names;
}

std::string itemTitle(const std::string& group, const std::string& key) {
  char value[1024] = {};
  GetPrivateProfileString(group.c_str(), key.c_str(), "", value, sizeof value, kProgmanGroupsFile);
  const std::string text = value;
  return text.substr(0, text.find(','));
}

// False when the groups file could not be written.
bool addGroup(const std::string& name, const std::string& file) {
  progman().current_group = name;
  return WritePrivateProfileString("Groups", name.c_str(), file.empty() ? "1" : file.c_str(), kProgmanGroupsFile) !=
         FALSE;
}

// AddItem(command, title, icon file, icon index): an item of the same title is replaced in
// place, a new one appended. False when there is no group to add to or the groups file could
// not be written.
bool addItem(const std::vector<std::string>& args) {
  const std::string& group = progman().current_group;
  if (group.empty() || args.empty()) return false;
  const std::string title = args.size() > 1 ? args[1] : args[0];
  const std::string value =
      title + "," + args[0] + "," + (args.size() > 2 ? args[2] : "") + "," + (args.size() > 3 ? args[3] : "0");
  const std::vector<std::string> keys = keysOf(group);
  std::string key = "Item" + std::to_string(keys.size() + 1);
  for (const std::string& existing : keys) {
    if (equalNoCase(itemTitle(group, existing), title)) key = existing;
  }
  return WritePrivateProfileString(group.c_str(), key.c_str(), value.c_str(), kProgmanGroupsFile) != FALSE;
}

// True when the command was carried out: its groups-file write (if any) made.
bool carryOut(const ProgmanCommand& command) {
  if (command.name == "CREATEGROUP" && !command.args.empty()) {
    return addGroup(command.args[0], command.args.size() > 1 ? command.args[1] : "");
  }
  if (command.name == "SHOWGROUP" && !command.args.empty()) return addGroup(command.args[0], "");
  if (command.name == "ADDITEM") return addItem(command.args);
  // The next AddItem of that title takes the item's place.
  if (command.name == "REPLACEITEM") return true;
  if (command.name == "EXITPROGMAN") {
    if (progman().window) PostMessage(progman().window, WM_CLOSE, 0, 0);
    return true;
  }
  return false;
}

void onInitiate(HWND self, HWND client, LPARAM lParam) {
  const ATOM app = LOWORD(lParam);
  const ATOM topic = HIWORD(lParam);
  if (!isService(app) || !isService(topic)) return;
  const bool silent = failures().shouldFail("dde.noanswer");
  eventLog().add("dde", {{"message", "initiate"}, {"from", client}, {"to", self}, {"app", atomName(app)},
                         {"topic", atomName(topic)}, {"answered", !silent}});
  if (silent) return;
  SendMessage(client, WM_DDE_ACK, self, MAKELONG(GlobalAddAtom(kService), GlobalAddAtom(kService)));
}

void onExecute(HWND self, HWND client, LPARAM lParam) {
  const HGLOBAL block = static_cast<HGLOBAL>(HIWORD(lParam));
  const char* text = static_cast<const char*>(GlobalLock(block));
  const std::string commands = text ? text : "";
  GlobalUnlock(block);
  bool all_done = true;
  for (const ProgmanCommand& command : ParseProgmanCommands(commands)) all_done = carryOut(command) && all_done;
  const bool silent = failures().shouldFail("dde.noack");
  eventLog().add("dde", {{"message", "execute"}, {"from", client}, {"to", self}, {"command", commands},
                         {"status", all_done ? kAckPositive : 0}, {"acked", !silent}});
  if (silent) return;
  PostMessage(client, WM_DDE_ACK, self, MAKELONG(all_done ? kAckPositive : 0, block));
  InvalidateRect(self, nullptr, TRUE);
}

void paintGroups(HWND hwnd) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  int y = kMargin;
  for (const std::string& group : keysOf("Groups")) {
    std::string line = group + ":";
    for (const std::string& key : keysOf(group)) line += " " + itemTitle(group, key);
    TextOut(dc, kMargin, y, line.c_str(), static_cast<int>(line.size()));
    y += kLineHeight;
  }
  EndPaint(hwnd, &ps);
}

LRESULT progmanProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DDE_INITIATE:
      onInitiate(hwnd, static_cast<HWND>(wParam), lParam);
      return 0;
    case WM_DDE_EXECUTE:
      onExecute(hwnd, static_cast<HWND>(wParam), lParam);
      return 0;
    case WM_PAINT:
      paintGroups(hwnd);
      return 0;
    case WM_DESTROY:
      progman().window = 0;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

int progmanMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
  if (progman().window) return 0;   // one Program Manager at a time
  return runMainWindow(instance, previous, kProgmanClass, progmanProc, show, [](HINSTANCE self) {
    progman().window = CreateWindow(kProgmanClass, "Program Manager", WS_OVERLAPPEDWINDOW, 20, 20, 400, 300, 0, 0,
                                    self, nullptr);
    return progman().window;
  });
}

}  // namespace

HWND progmanWindow() { return progman().window; }

void registerProgmanModule() {
  if (findModuleDescription("PROGMAN")) return;
  auto strings = std::make_shared<ResourceTable>();
  strings->addStrings({{6, "PROGMAN.INI"}, {120, "StartUp"}});
  ModuleDescription program;
  program.name = "PROGMAN";
  program.fileName = "PROGMAN.EXE";
  program.winMain = progmanMain;
  program.resources = strings;
  program.directory = "C:\\WINDOWS";
  registerModule(std::move(program));
}

}  // namespace px::outside
