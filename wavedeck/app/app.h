// The recorder's spine: the entry point, start-up, the main window and the orderly end.
#pragma once

#include "platform/core/types.h"

#include <string>

namespace wavedeck {

// The entry point: hands over to a running copy on a second start, else starts up, runs the
// message loop and answers the quit message's wParam (0 when start-up fails or hands over).
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Start-up after the message registration; 1 on success. A failure undoes what succeeded.
int InitApplication(LPCSTR commandLine, int show);
// The main window's size: the front panel's.
inline constexpr int kMainWindowWidth = 577;
inline constexpr int kMainWindowHeight = 183;

// The main window (class string 1001, popup, 30, 291, 577 x 183); 1 on success.
int CreateMainWindow(int show);
// The main window procedure.
LRESULT WAVEDECKWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Opens each file named in a blank-separated list; a word beginning with '-' or '/' ends it.
void OpenCommandLineFiles(LPCSTR text);
// The command line with each file name of that list made absolute against the current
// directories of the calling copy (a name the drives cannot parse stays as written); the words
// from the first '-' or '/' on stay as they are.
std::string AbsoluteCommandLine(LPCSTR text);

// The Exit command (1060). Hosted, the host is asked to close the
// program (after the save questions when the exit waited for the device); otherwise the exit
// questions run. Every Exit clears the pending exit.
void OnExitCommand(HWND window);
// The exit questions shared by Exit, WM_QUERYENDSESSION and the host's close query. Answers 1
// when the program may close now (Exit has then posted WM_CLOSE with the close confirmed).
enum class ExitAsker { ExitCommand, EndSession, HostQuery };
int AskExitQuestions(HWND hwnd, ExitAsker asker);

}  // namespace wavedeck
