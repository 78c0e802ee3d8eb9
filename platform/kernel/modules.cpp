// Modules, instances and libraries: registration, program start as tasks, LoadLibrary,
// GetProcAddress, WinExec and instance data.
#include "platform/kernel/modules.h"

#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/core/textlines.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/files.h"
#include "platform/kernel/shortnames.h"
#include "platform/kernel/suitefiles.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <strings.h>

namespace px {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Descriptions outlive machines: programs register once per process.
std::map<std::string, ModuleDescription>& registry() {
  static std::map<std::string, ModuleDescription> modules;
  return modules;
}

struct LoadedModule {
  const ModuleDescription* description = nullptr;
  HMODULE handle = 0;
  HINSTANCE libraryInstance = 0;   // libraries: their one instance
  int usage = 0;
  std::string dosPath;
};

struct ModuleHandleObject : HandleObject {
  LoadedModule* module;
  explicit ModuleHandleObject(LoadedModule* m) : module(m) {}
};

struct Instance : HandleObject {
  LoadedModule* module = nullptr;
  Task* task = nullptr;
  std::string cmdLine;
  std::vector<LoadedModule*> imports;
  void* data = nullptr;
  std::size_t dataSize = 0;
};

std::string callerModuleDirectory();

struct ModuleState {
  ModuleState() {
    scheduler().addExitHook(90, [this](Task& task) { onTaskExit(task); });
    // OpenFile looks in the calling program's directory too.
    setModuleDirectoryHook([] { return callerModuleDirectory(); });
  }
  void onTaskExit(Task& task);

  std::vector<std::unique_ptr<LoadedModule>> loaded;
  std::vector<HINSTANCE> instances;    // program instances in start order
};

ModuleState& modules() { return machine().state<ModuleState>(); }

Instance* instanceObject(HINSTANCE h) { return handles().get<Instance>(h, HandleType::Instance); }

LoadedModule* moduleObject(HANDLE h) {
  if (auto* m = handles().get<ModuleHandleObject>(h, HandleType::Module)) return m->module;
  if (auto* i = instanceObject(h)) return i->module;
  return nullptr;
}

std::string defaultPath(const ModuleDescription& d) { return d.directory + "\\" + d.fileName; }

LoadedModule* loadedByName(const std::string& name) {
  for (auto& m : modules().loaded)
    if (strcasecmp(m->description->name.c_str(), name.c_str()) == 0) return m.get();
  return nullptr;
}

LoadedModule* ensureLoaded(const ModuleDescription& d, const std::string& dosPath) {
  if (LoadedModule* m = loadedByName(d.name)) return m;
  auto owned = std::make_unique<LoadedModule>();
  LoadedModule* m = owned.get();
  m->description = &d;
  m->dosPath = dosPath.empty() ? defaultPath(d) : dosPath;
  m->handle = handles().allocate(HandleType::Module, std::make_unique<ModuleHandleObject>(m));
  modules().loaded.push_back(std::move(owned));
  return m;
}

void unload(LoadedModule* m) {
  handles().release(m->handle, HandleType::Module);
  if (m->libraryInstance) handles().release(m->libraryInstance, HandleType::Instance);
  auto& loaded = modules().loaded;
  loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [m](const auto& p) { return p.get() == m; }), loaded.end());
}

// Loads a library (LibMain once, at the first load); nullptr when its LibMain refuses.
LoadedModule* acquireLibrary(const ModuleDescription& d, const std::string& dosPath) {
  LoadedModule* m = ensureLoaded(d, dosPath);
  if (m->usage == 0) {
    auto instance = std::make_unique<Instance>();
    instance->module = m;
    m->libraryInstance = handles().allocate(HandleType::Instance, std::move(instance));
    if (d.libMain && !d.libMain(m->libraryInstance)) {
      unload(m);
      return nullptr;
    }
  }
  ++m->usage;
  return m;
}

void releaseLibrary(LoadedModule* m) {
  if (!m || m->usage <= 0) return;
  if (--m->usage == 0) {
    if (m->description->wep) m->description->wep(0);  // WEP_FREE_DLL
    unload(m);
  }
}

void ModuleState::onTaskExit(Task& task) {
  for (auto it = instances.begin(); it != instances.end(); ++it) {
    Instance* instance = instanceObject(*it);
    if (!instance || instance->task != &task) continue;
    LoadedModule* m = instance->module;
    const auto imports = instance->imports;
    handles().release(*it, HandleType::Instance);
    instances.erase(it);
    for (auto i = imports.rbegin(); i != imports.rend(); ++i) releaseLibrary(*i);
    if (m && --m->usage == 0) unload(m);
    return;
  }
}

HINSTANCE launch(const ModuleDescription& d, const std::string& dosPath, const std::string& args, int show) {
  ModuleState& state = modules();
  LoadedModule* m = ensureLoaded(d, dosPath);
  ++m->usage;
  auto owned = std::make_unique<Instance>();
  Instance* instance = owned.get();
  instance->module = m;
  instance->cmdLine = args;
  for (const std::string& name : d.imports) {
    const ModuleDescription* lib = findModuleDescription(name);
    if (!lib) continue;
    if (LoadedModule* l = acquireLibrary(*lib, "")) instance->imports.push_back(l);
  }
  const HINSTANCE hInstance = handles().allocate(HandleType::Instance, std::move(owned));
  HINSTANCE hPrev = 0;
  for (auto it = state.instances.rbegin(); it != state.instances.rend(); ++it) {
    Instance* other = instanceObject(*it);
    if (other && other->module == m) {
      hPrev = *it;
      break;
    }
  }
  state.instances.push_back(hInstance);
  Task* starter = scheduler().currentTask();
  WinMainProc winMain = d.winMain;
  Task& task = scheduler().createTask(d.name, [winMain, hInstance, hPrev, show]() -> int {
    Instance* self = instanceObject(hInstance);
    if (!winMain || !self) return 0;
    return winMain(hInstance, hPrev, self->cmdLine.data(), show);
  });
  instance->task = &task;
  if (starter) inheritDirectories(*starter, task);
  return hInstance;
}

// A module file's first line is its tag line: read no further than a tag line can reach.
std::string readFirstLine(const std::filesystem::path& host) {
  constexpr std::size_t kTagLineLimit = 256;
  std::ifstream in(host, std::ios::binary);
  std::string start(kTagLineLimit, '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  const std::vector<std::string_view> lines = text::lineTexts(start);
  return lines.empty() ? std::string() : std::string(lines.front());
}

// The registered module a module file names, or nullptr.
const ModuleDescription* moduleInFile(const std::filesystem::path& host) {
  const std::string line = readFirstLine(host);
  const std::string tag = "PXMODULE ";
  if (line.compare(0, tag.size(), tag) != 0) return nullptr;
  return findModuleDescription(line.substr(tag.size()));
}

bool looksLikeModuleFile(const std::filesystem::path& host) {
  return readFirstLine(host).compare(0, 9, "PXMODULE ") == 0;
}

bool hasExtension(const std::string& name) {
  const auto slash = name.find_last_of("\\:/");
  const auto dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string callerModuleDirectory() {
  Task* task = scheduler().currentTask();
  if (!task) return {};
  const HINSTANCE h = instanceOfTask(task->handle);
  LoadedModule* m = moduleObject(h);
  if (!m) return {};
  const auto slash = m->dosPath.find_last_of('\\');
  return slash == std::string::npos ? std::string() : m->dosPath.substr(0, slash);
}

// Finds a program or library file: a name with a drive or directory is taken as it is;
// a plain name is looked for in the current directory, the Windows directory, the system
// directory, the caller's module directory and then along PATH.
DosPath findFile(const std::string& name, int* error) {
  *error = doserr::kFileNotFound;
  if (name.find_first_of("\\:/") != std::string::npos) {
    DosPath p = resolveDosPath(name);
    if (p.exists && !p.isDirectory) {
      *error = 0;
      return p;
    }
    *error = p.error ? p.error : doserr::kFileNotFound;
    return p;
  }
  std::vector<std::string> places{currentDirectory(), windowsDirectory(), systemDirectory(), callerModuleDirectory()};
  if (auto path = machineEnv("PATH")) {
    std::size_t start = 0;
    while (start <= path->size()) {
      const auto end = path->find(';', start);
      places.push_back(path->substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  for (std::string dir : places) {
    if (dir.empty()) continue;
    if (dir.back() != '\\') dir += '\\';
    DosPath p = resolveDosPath(dir + name);
    if (p.exists && !p.isDirectory) {
      *error = 0;
      return p;
    }
  }
  return DosPath{};
}

void logWinExec(const std::string& cmdLine, int show, int result, bool started) {
  eventLog().add("winexec", {{"cmdline", cmdLine}, {"show", show}, {"dir", currentDirectory()},
                             {"result", result}, {"started", started}});
}

}  // namespace

void registerModule(ModuleDescription description) {
  std::string key = upper(description.name);
  registry()[key] = std::move(description);
}

const ModuleDescription* findModuleDescription(const std::string& name) {
  auto it = registry().find(upper(name));
  return it == registry().end() ? nullptr : &it->second;
}

std::vector<std::string> programNames() {
  std::vector<std::string> names;
  for (const auto& [key, d] : registry())
    if (!d.isLibrary) names.push_back(d.name);
  return names;
}

const ResourceTable* resourcesOf(HINSTANCE instanceOrModule) {
  LoadedModule* m = moduleObject(instanceOrModule);
  return m ? m->description->resources.get() : nullptr;
}

HMODULE moduleOfInstance(HINSTANCE instance) {
  LoadedModule* m = moduleObject(instance);
  return m ? m->handle : instance;
}

std::string moduleFileContent(const std::string& moduleName) { return "PXMODULE " + upper(moduleName) + "\r\n"; }

namespace {

// The host folder of a DOS directory, made (with its parents) when missing; empty on failure.
std::filesystem::path makeDosDirectory(const std::string& dosDirectory) {
  const DosPath dir = resolveDosPath(dosDirectory);
  if (!dir.error && dir.exists) return dir.host;
  const std::size_t cut = dosDirectory.find_last_of('\\');
  if (cut == std::string::npos || cut < 3) return {};
  const std::filesystem::path parent = makeDosDirectory(dosDirectory.substr(0, cut));
  if (parent.empty()) return {};
  std::error_code ec;
  const std::filesystem::path made = parent / dosDirectory.substr(cut + 1);
  std::filesystem::create_directories(made, ec);
  invalidateDirectory(parent);
  return ec ? std::filesystem::path() : made;
}

void installDataFiles(const std::vector<DataFile>& files, SuiteFileRecord& record) {
  for (const DataFile& f : files) {
    const std::size_t cut = f.path.find_last_of('\\');
    if (cut == std::string::npos) continue;
    const std::filesystem::path dir = makeDosDirectory(f.path.substr(0, cut));
    if (dir.empty()) continue;
    record.install(dir / f.path.substr(cut + 1), f.bytes);
    invalidateDirectory(dir);
  }
}

// The host file of `dosName` in `folder`, from the folder's listing as it was before the suite
// wrote into it: every file the suite writes is named by its DOS name, so a name that is not
// listed yet is that name in the folder.
std::filesystem::path moduleFileIn(const std::filesystem::path& folder, const std::string& fileName) {
  const auto name = shortnames::truncate83(fileName);
  if (!name) return {};
  if (const std::vector<DirEntry>* entries = listDirectory(folder, false)) {
    for (const DirEntry& e : *entries)
      if (e.dosName == *name) return folder / e.hostName;
  }
  return folder / *name;
}

}  // namespace

// Each directory is resolved and read once, and the listings of the folders written into
// are dropped at the end: a fresh machine's set-up does not read a folder again for every
// file it puts there.
void installModuleFiles() {
  SuiteFileRecord record(machine().config().directory);
  std::map<std::string, std::filesystem::path> folders;  // DOS directory -> host folder
  for (const auto& [key, d] : registry()) {
    auto known = folders.find(d.directory);
    if (known == folders.end()) {
      const DosPath dir = resolveDosPath(d.directory);
      std::filesystem::path folder;
      if (!dir.error && !dir.host.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir.host, ec);
        folder = dir.host;
      }
      known = folders.emplace(d.directory, folder).first;
    }
    if (known->second.empty()) continue;
    const std::filesystem::path file = moduleFileIn(known->second, d.fileName);
    if (file.empty()) continue;
    const std::string content = moduleFileContent(d.name);
    record.install(file, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    if (d.dataFiles) installDataFiles(d.dataFiles(), record);
  }
  for (const auto& [dosDirectory, folder] : folders)
    if (!folder.empty()) invalidateDirectory(folder);
  // Left unsaved, the files written now would read as the user's at the next start.
  if (!record.save()) eventLog().add("suitefiles", {{"call", "save"}, {"result", "the record could not be written"}});
}

HINSTANCE startProgram(const std::string& moduleName, const std::string& args, int show) {
  const ModuleDescription* d = findModuleDescription(moduleName);
  if (!d || d->isLibrary) return 0;
  return launch(*d, "", args, show);
}

HINSTANCE instanceOfTask(HTASK task) {
  for (HINSTANCE h : modules().instances) {
    Instance* i = instanceObject(h);
    if (i && i->task && i->task->handle == task) return h;
  }
  return 0;
}

void registerInstanceData(HINSTANCE instance, void* block, std::size_t size) {
  if (Instance* i = instanceObject(instance)) {
    i->data = block;
    i->dataSize = size;
  }
}

}  // namespace px

using namespace px;

HINSTANCE LoadLibrary(LPCSTR path) {
  if (!path) return 2;
  if (failures().shouldFail("kernel.module")) {
    const long code = failures().code("kernel.module");
    return static_cast<HINSTANCE>(code > 0 && code < 32 ? code : 2);
  }
  std::string name = path;
  if (!hasExtension(name)) name += ".DLL";
  int error = 0;
  DosPath file = findFile(name, &error);
  if (error) return static_cast<HINSTANCE>(error);
  const ModuleDescription* d = moduleInFile(file.host);
  if (!d) return 11;  // not a module this machine can run
  LoadedModule* m = d->isLibrary ? acquireLibrary(*d, file.dosPath) : nullptr;
  if (!m) return 20;
  return m->libraryInstance;
}

void FreeLibrary(HINSTANCE library) {
  LoadedModule* m = moduleObject(library);
  if (m && m->description->isLibrary) releaseLibrary(m);
}

void* GetProcAddress(HINSTANCE module, LPCSTR nameOrOrdinal) {
  LoadedModule* m = moduleObject(module);
  if (!m || !nameOrOrdinal) return nullptr;
  for (const ExportEntry& e : m->description->exports) {
    if (IS_INTRESOURCE(nameOrOrdinal) ? e.ordinal == RESOURCE_ID(nameOrOrdinal)
                                      : strcasecmp(e.name.c_str(), nameOrOrdinal) == 0)
      return e.function;
  }
  return nullptr;
}

HMODULE GetModuleHandle(LPCSTR name) {
  if (!name) return 0;
  std::string n = name;
  const auto slash = n.find_last_of("\\:/");
  if (slash != std::string::npos) n = n.substr(slash + 1);
  const auto dot = n.find('.');
  if (dot != std::string::npos) n = n.substr(0, dot);
  LoadedModule* m = loadedByName(n);
  return m ? m->handle : 0;
}

int GetModuleUsage(HINSTANCE instance) {
  LoadedModule* m = moduleObject(instance);
  return m ? m->usage : 0;
}

int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size) {
  LoadedModule* m = moduleObject(instance);
  if (!m || !buffer || size <= 0) return 0;
  const std::size_t n = std::min<std::size_t>(m->dosPath.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, m->dosPath.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

namespace {

// As under Windows 3.1, a program started from another program runs until it first waits
// (for input, or ends) before WinExec returns, so its windows exist when the caller goes on
// (an installer's DDE initiate right after starting Program Manager reaches it). Messages sent
// to the caller meanwhile are served. The driver (pxrun, tests) does not wait.
void runUntilItWaits(HINSTANCE instance) {
  if (scheduler().currentTask() == nullptr) return;
  const Instance* started = instanceObject(instance);
  if (started == nullptr || started->task == nullptr) return;
  const HTASK handle = started->task->handle;
  scheduler().block([handle] {
    const Task* task = scheduler().find(handle);
    return task == nullptr || task->state == Task::State::Blocked || task->state == Task::State::Ended;
  });
}

}  // namespace

UINT WinExec(LPCSTR cmdLine, UINT show) {
  const std::string line = cmdLine ? cmdLine : "";
  if (failures().shouldFail("kernel.winexec")) {
    const long code = failures().code("kernel.winexec");
    const UINT result = static_cast<UINT>(code ? code : 2);
    logWinExec(line, show, result, false);
    return result;
  }
  const auto blank = line.find(' ');
  std::string program = line.substr(0, blank);
  const std::string args = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  if (!hasExtension(program)) program += ".EXE";
  int error = 0;
  DosPath file = findFile(program, &error);
  if (error) {
    logWinExec(line, show, error, false);
    return static_cast<UINT>(error);
  }
  const ModuleDescription* d = moduleInFile(file.host);
  if (!d || d->isLibrary) {
    // A module file of a program this machine does not carry: Windows would have started
    // it; here it is only logged. Any other file is no program.
    const UINT result = looksLikeModuleFile(file.host) ? 33 : 11;
    logWinExec(line, show, result, false);
    return result;
  }
  const HINSTANCE instance = launch(*d, file.dosPath, args, show);
  logWinExec(line, show, instance, true);
  runUntilItWaits(instance);
  return instance;
}

int GetInstanceData(HINSTANCE instance, BYTE* data, int count) {
  Instance* previous = instanceObject(instance);
  Task* task = scheduler().currentTask();
  Instance* self = task ? instanceObject(instanceOfTask(task->handle)) : nullptr;
  if (!previous || !self || !data || count <= 0 || !previous->data || !self->data) return 0;
  const auto* base = static_cast<BYTE*>(self->data);
  if (data < base || data + count > base + self->dataSize) return 0;
  const std::size_t offset = static_cast<std::size_t>(data - base);
  if (offset + static_cast<std::size_t>(count) > previous->dataSize) return 0;
  std::memcpy(data, static_cast<BYTE*>(previous->data) + offset, static_cast<std::size_t>(count));
  return count;
}

DWORD GetVersion() {
  // Low word: Windows (major in the low byte); high word: DOS 6.0 (major in the high byte).
  return static_cast<DWORD>(machine().config().windowsVersion) | (0x0600u << 16);
}

void OutputDebugString(LPCSTR text) { eventLog().add("debug", {{"text", text ? text : ""}}); }
