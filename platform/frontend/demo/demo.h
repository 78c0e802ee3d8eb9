// DEMO: the platform's own small program, shown by pxrun while the suite's programs are not
// built. One window with a caption, text, a bitmap drawn by code and a rectangle; it answers
// clicks, typing and WM_COMMAND so scripts can show that input reaches a program.
#pragma once

namespace px::frontend {

constexpr const char* kDemoClassName = "PxDemo";
constexpr const char* kDemoTitle = "Platform Demo";
constexpr int kDemoCommandHello = 100;   // WM_COMMAND id: draws "Command 100 received"
// WM_COMMAND ids 110 to 113: a message box with the stop, question, exclamation or
// information icon. 120: the Open dialog (several files), 121: Save As; the choice is drawn as
// "File: ...".

void registerDemoModule();

}  // namespace px::frontend
