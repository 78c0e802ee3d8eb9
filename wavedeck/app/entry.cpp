#include "wavedeck/app/app.h"

namespace wavedeck {

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
int InitApplication(LPCSTR, int) { return 0; }
int CreateMainWindow(int) { return 0; }
LRESULT WAVEDECKWNDPROC(HWND, UINT, WPARAM, LPARAM) { return 0; }
void OpenCommandLineFiles(LPCSTR) {}
void OnExitCommand(HWND) {}
int AskExitQuestions(HWND, ExitAsker) { return 0; }

}  // namespace wavedeck
