// [Program Groups]: groups and items made in Program Manager through DDE. The installer's
// main window opens the conversation; each command is posted in its own shareable block and
// waited for (at most 30 s of platform time) before the next one is built.
#include "install/engine/program_groups.h"

#include "install/engine/post_copy_lines.h"
#include "install/profile/text_helpers.h"

#include "platform/core/machine.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/resources.h"
#include "platform/user/winuser.h"

#include <cstring>

namespace install::engine {

namespace {

using namespace post_copy;

constexpr char kService[] = "PROGMAN";
constexpr char kStartupToken[] = "STARTUP";
constexpr UINT kShowNormal = 1;   // SW_SHOWNORMAL
constexpr UINT kAckTimerId = 0x7A01;
constexpr WORD kAckPositive = 0x8000;   // the status bit of WM_DDE_ACK: carried out
constexpr WORD kShellIniString = 6;
constexpr WORD kShellStartupString = 120;

struct ConversationState {
  bool initiating = false;
  HWND server = 0;
};

ConversationState& conversation() { return px::machine().state<ConversationState>(); }

// A parameter that would break the command's syntax is put in double quotes.
std::string parameter(const std::string& text) {
  return text.find_first_of(",()[]\"") == std::string::npos ? text : "\"" + text + "\"";
}

std::string loadString(HINSTANCE module, WORD id) {
  char text[256] = {};
  LoadString(module, id, text, sizeof text);
  return text;
}

// STARTUP in a group name stands for the shell's own name of its Startup group.
std::string groupName(const std::string& written) {
  if (profile::ToUpperText(written).find(kStartupToken) == std::string::npos) return written;
  char shell[256] = {};
  GetPrivateProfileString("boot", "shell", "", shell, sizeof shell, "system.ini");
  std::string module_name = profile::ToUpperText(shell);
  module_name = module_name.substr(module_name.find_last_of("\\:") + 1);
  module_name = module_name.substr(0, module_name.find('.'));
  if (module_name.empty()) return written;
  const HMODULE module = GetModuleHandle(module_name.c_str());
  if (module == 0) return written;
  const std::string ini_file = loadString(module, kShellIniString);
  const std::string fallback = loadString(module, kShellStartupString);
  if (ini_file.empty() || fallback.empty()) return written;
  char name[256] = {};
  GetPrivateProfileString("Settings", "startup", fallback.c_str(), name, sizeof name, ini_file.c_str());
  return name;
}

enum class Answer { Done, Refused, Silent };

// The next WM_DDE_ACK addressed to the window, taken from the queue: its status word's top
// bit says whether the server carried the command out.
Answer waitForAck(HWND window) {
  const DWORD start = GetTickCount();
  SetTimer(window, kAckTimerId, kDdeAckWaitMs, nullptr);
  Answer answer = Answer::Silent;
  for (;;) {
    MSG msg;
    if (PeekMessage(&msg, window, WM_DDE_ACK, WM_DDE_ACK, PM_REMOVE)) {
      answer = (LOWORD(msg.lParam) & kAckPositive) != 0 ? Answer::Done : Answer::Refused;
      break;
    }
    if (GetTickCount() - start >= kDdeAckWaitMs) break;
    WaitMessage();
  }
  KillTimer(window, kAckTimerId);
  return answer;
}

// Posts one command and waits for its acknowledgement.
Answer execute(HWND window, HWND server, const std::string& command) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(command.size() + 1));
  if (block == 0) return Answer::Silent;
  char* text = static_cast<char*>(GlobalLock(block));
  std::memcpy(text, command.c_str(), command.size() + 1);
  GlobalUnlock(block);
  const Answer answer = PostMessage(server, WM_DDE_EXECUTE, window, MAKELONG(0, block)) ? waitForAck(window)
                                                                                         : Answer::Silent;
  GlobalFree(block);
  return answer;
}

HWND initiate(HWND window) {
  const ATOM app = GlobalAddAtom(kService);
  const ATOM topic = GlobalAddAtom(kService);
  conversation() = {true, 0};
  SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, window, MAKELONG(app, topic));
  conversation().initiating = false;
  GlobalDeleteAtom(app);
  GlobalDeleteAtom(topic);
  return conversation().server;
}

}  // namespace

void NoteDdeAck(HWND server, LPARAM atoms) {
  if (!conversation().initiating || conversation().server != 0) return;
  conversation().server = server;
  GlobalDeleteAtom(LOWORD(atoms));
  GlobalDeleteAtom(HIWORD(atoms));
}

std::string ProgramGroupCommand(const std::string& group, const std::string& title, const std::string& program,
                                const std::string& command, int icon_index) {
  const std::string g = parameter(group);
  if (!title.empty() && !program.empty()) {
    return "[ShowGroup(" + g + ", 1)] [AddItem(" + parameter(command) + "," + parameter(title) + "," +
           parameter(command) + "," + std::to_string(icon_index) + ")]";
  }
  if (!title.empty()) return "[ShowGroup(" + g + ", 1)] [ReplaceItem(" + parameter(title) + ")]";
  if (!command.empty()) return "[CreateGroup(" + g + ", " + parameter(command) + ")]";
  return "[CreateGroup(" + g + ")]";
}

int CreateProgramGroups(const PostCopyContext& context, HWND main_window, bool start_program_manager) {
  const auto lines = context.script.reader.ReadProfileSectionLines("Program Groups", context.script.path);
  if (lines.empty()) return 0;
  if (start_program_manager) WinExec("PROGMAN.EXE", kShowNormal);
  const HWND server = initiate(main_window);
  if (server == 0) return 0;
  bool all_done = true;
  for (const std::string& text : lines) {
    script::EntryLine line(text);
    if (line.mask == 0) break;
    if (!context.filter.applies(line.mask)) continue;
    const std::string group = groupName(line.field(kFieldChars));
    const std::string title = line.field(kFieldChars);
    const std::string option = line.field(kFieldChars);
    const std::string program = line.field(kFieldChars);
    const int icon_index = line.fields.ParseNumber(0);
    std::string command;
    if (option.empty()) {
      command = expanded(context, program);
    } else {
      const auto directory = optionDirectory(context, option);
      command = pathIn(directory.value_or(""), program).value_or("");
      // An item (or group file) in a directory without its drive and root would be found
      // relative to Program Manager's current directory: a path error, and no command.
      if (directory && isRelativeDirectory(*directory)) {
        all_done = false;
        failLine(context, kPathErrorLabel, command.empty() ? *directory : command);
        if (context.stopped) return 0;
        continue;
      }
    }
    const Answer answer = execute(main_window, server, ProgramGroupCommand(group, title, program, command, icon_index));
    if (answer == Answer::Done) continue;
    // A command Program Manager did not carry out is told, naming the item or the group; with
    // no acknowledgement within the wait the other commands are given up.
    all_done = false;
    failLine(context, kWriteErrorLabel, command.empty() ? group : command);
    if (answer == Answer::Silent || context.stopped) return 0;
  }
  return execute(main_window, server, "[ExitProgman(TRUE)]") == Answer::Done && all_done ? 1 : 0;
}

}  // namespace install::engine
