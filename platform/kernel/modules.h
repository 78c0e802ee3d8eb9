// Modules: every program and library of the suite (and every outside double) registers a
// description once; a machine loads them as programs start and libraries are loaded.
//
// A module file on a virtual drive is a short text whose first line is "PXMODULE <name>";
// LoadLibrary and WinExec find the file, read the name and start the registered module.
#pragma once

#include "platform/core/types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace px {

class ResourceTable;

struct ExportEntry {
  std::string name;       // matched without regard to case
  WORD ordinal = 0;
  void* function = nullptr;
};

// An export entry for a function of any signature (callers cast it back by ordinal or name).
template <typename Function>
ExportEntry exportOf(std::string name, WORD ordinal, Function* function) {
  return ExportEntry{std::move(name), ordinal, reinterpret_cast<void*>(function)};
}

using WinMainProc = std::function<int(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR cmdLine, int show)>;
using LibMainProc = std::function<BOOL(HINSTANCE hInstance)>;
using WepProc = std::function<int(int exitType)>;

// A data file a module lays out with its module file: a DOS path and the file's bytes.
struct DataFile {
  std::string path;
  std::vector<BYTE> bytes;
};

struct ModuleDescription {
  std::string name;                    // "WAVEDECK"
  std::string fileName;                // "WAVEDECK.EXE", "ZVUI.DLL"
  bool isLibrary = false;
  WinMainProc winMain;                 // programs
  LibMainProc libMain;                 // libraries: once per process, at first load
  WepProc wep;                         // libraries: at the last release
  std::vector<ExportEntry> exports;
  std::vector<std::string> imports;    // libraries loaded before the program starts
  std::shared_ptr<const ResourceTable> resources;
  std::string directory = "C:\\PX4100";  // where the module file is installed
  std::function<std::vector<DataFile>()> dataFiles;  // laid out with the module file
};

// Adds or replaces a module description (kept across machines).
void registerModule(ModuleDescription description);
const ModuleDescription* findModuleDescription(const std::string& name);
// The names of the registered programs (libraries left out), in alphabetical order.
std::vector<std::string> programNames();

// The resources of the module behind an instance or module handle (nullptr when none).
const ResourceTable* resourcesOf(HINSTANCE instanceOrModule);

// The module an instance belongs to (the handle itself when it is no known instance).
HMODULE moduleOfInstance(HINSTANCE instance);

// The content a module file on a virtual drive carries.
std::string moduleFileContent(const std::string& moduleName);
// Writes the module file of every registered module into its directory on the current
// machine (the program directory unless the module says otherwise), and its data files.
void installModuleFiles();

// Starts a registered program as WinExec would, without looking for its file (tests and the
// front end); the instance handle, or 0 when no such program is registered.
HINSTANCE startProgram(const std::string& moduleName, const std::string& args = "", int show = 1);
// The instance of a running task (0 for none) and the task of an instance.
HINSTANCE instanceOfTask(HTASK task);

// Instance data: a program keeps its per-instance variables in one block and registers it,
// so GetInstanceData can copy from a previous instance at the same offset.
void registerInstanceData(HINSTANCE instance, void* block, std::size_t size);

}  // namespace px

// --- Win16 API ---
HINSTANCE LoadLibrary(LPCSTR path);
void FreeLibrary(HINSTANCE library);
void* GetProcAddress(HINSTANCE module, LPCSTR nameOrOrdinal);
HMODULE GetModuleHandle(LPCSTR name);
int GetModuleUsage(HINSTANCE instance);
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size);
UINT WinExec(LPCSTR cmdLine, UINT show);
int GetInstanceData(HINSTANCE instance, BYTE* data, int count);
DWORD GetVersion();
void OutputDebugString(LPCSTR text);
