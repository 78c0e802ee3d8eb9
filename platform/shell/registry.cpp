// The Win16 registration-database calls over the key tree, kept in REG.DAT of the machine.
#include "platform/shell/shellapi.h"

#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/core/hostfile.h"
#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/shell/regfile.h"
#include "platform/shell/regtree.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace px::shell {

namespace {

constexpr const char* kRootName = "HKEY_CLASSES_ROOT";
constexpr const char* kFileName = "REG.DAT";
constexpr const char* kTempFileName = "REG.$$$";

// What REG.DAT looked like when it was last read or written: a file changed behind the
// database's back (a person's editor, a test) is read again at the next call.
struct FileStamp {
  bool exists = false;
  std::int64_t writtenSeconds = 0;
  std::int64_t writtenNanoseconds = 0;
  std::int64_t size_bytes = 0;
  bool operator==(const FileStamp&) const = default;
};

struct RegistryState {
  bool loaded = false;
  bool damaged = false;
  std::string damage;     // what is wrong with REG.DAT
  RegKey root;
  FileStamp stamp;
  // REG.DAT's host path is found once per call: the steps of one call (check, change, save,
  // stamp) use where its first step found the file instead of asking the drive each time.
  std::uint64_t call = 0;  // calls begun so far
  std::uint64_t fileFoundInCall = 0;
  std::filesystem::path file;
};

// An open key remembers its path; a key deleted meanwhile makes its handle answer ERROR_BADKEY.
struct OpenKey : HandleObject {
  std::vector<std::string> path;
};

std::filesystem::path hostPathOf(const char* fileName) {
  return resolveDosPath(windowsDirectory() + "\\" + fileName).host;
}

// REG.DAT's host path in the call under way.
const std::filesystem::path& registryFile(RegistryState& state) {
  if (state.call == 0 || state.fileFoundInCall != state.call) {
    state.file = hostPathOf(kFileName);
    state.fileFoundInCall = state.call;
  }
  return state.file;
}

FileStamp stampOf(const std::filesystem::path& host) {
  FileStamp stamp;
  struct stat info {};
  if (host.empty() || ::stat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
  stamp.exists = true;
  stamp.writtenSeconds = info.st_mtim.tv_sec;
  stamp.writtenNanoseconds = info.st_mtim.tv_nsec;
  stamp.size_bytes = info.st_size;
  return stamp;
}

// Reads REG.DAT into the state (an absent file is an empty database).
void load(RegistryState& state) {
  state.loaded = true;
  state.damaged = false;
  state.root = RegKey{};
  const std::filesystem::path host = registryFile(state);
  state.stamp = stampOf(host);
  if (!state.stamp.exists) return;
  RegFileParse parse = parseRegFile(readHostFile(host).value_or(""));
  if (!parse.ok) {
    state.damaged = true;
    state.damage = parse.error;
    eventLog().add("registry", {{"call", "load"}, {"key", kFileName}, {"value", parse.error}, {"result", ERROR_BADDB}});
    return;
  }
  state.root = std::move(parse.root);
}

RegistryState& registry() {
  RegistryState& state = machine().state<RegistryState>();
  if (!state.loaded || stampOf(registryFile(state)) != state.stamp) load(state);
  return state;
}

// Writes the tree to a temporary file and renames it over REG.DAT.
bool save(RegistryState& state) {
  const std::filesystem::path target = registryFile(state);
  const std::filesystem::path temp = hostPathOf(kTempFileName);
  if (target.empty() || temp.empty()) return false;
  const std::string failed = replaceHostFile(target, temp, formatRegFile(state.root));
  invalidateDirectory(target.parent_path());
  return failed.empty();
}

// Saves a change; when the file cannot be written the change is taken back by reading the
// untouched file again.
LONG commit(RegistryState& state) {
  if (save(state)) {
    state.stamp = stampOf(registryFile(state));
    return ERROR_SUCCESS;
  }
  load(state);
  return ERROR_CANTWRITE;
}

// One call: its failure points, its log entry.
class RegCall {
 public:
  RegCall(const char* name, LONG failureResult) : name_(name), failureResult_(failureResult) {
    ++machine().state<RegistryState>().call;
  }

  // The injected failure's result, or 0.
  LONG injected() {
    const std::string ownPoint = std::string("shell.reg.") + name_;
    const bool general = failures().shouldFail("shell.reg");
    const bool own = failures().shouldFail(ownPoint);
    if (!general && !own) return 0;
    const long code = own ? failures().code(ownPoint) : failures().code("shell.reg");
    return code ? static_cast<LONG>(code) : failureResult_;
  }

  void setKey(const std::vector<std::string>& path) {
    key_ = kRootName;
    if (!path.empty()) key_ += "\\" + joinKeyPath(path);
  }
  void setValue(std::string value) { value_ = std::move(value); }

  LONG finish(LONG result) {
    eventLog().add("registry", {{"call", name_}, {"key", key_}, {"value", value_}, {"result", static_cast<long>(result)}});
    return result;
  }

 private:
  const char* name_;
  LONG failureResult_;
  std::string key_;
  std::string value_;
};

// The path of an open key: the root, or a live handle whose key still exists.
bool pathOfKey(HKEY key, std::vector<std::string>& path) {
  if (key == HKEY_CLASSES_ROOT) {
    path.clear();
    return true;
  }
  if (key > 0xFFFF) return false;
  auto* open = dynamic_cast<OpenKey*>(handles().find(static_cast<WORD>(key), HandleType::Other, "registry"));
  if (!open || !walk(registry().root, open->path)) return false;
  path = open->path;
  return true;
}

// The full path of `subKey` below `key`; ERROR_SUCCESS or ERROR_BADKEY.
LONG fullPath(HKEY key, LPCSTR subKey, std::vector<std::string>& path) {
  if (!pathOfKey(key, path)) return ERROR_BADKEY;
  if (!subKey || !*subKey) return ERROR_SUCCESS;
  const KeyPath sub = splitKeyPath(subKey);
  if (!sub.valid) return ERROR_BADKEY;
  path.insert(path.end(), sub.parts.begin(), sub.parts.end());
  return ERROR_SUCCESS;
}

LONG openHandle(const std::vector<std::string>& path, HKEY* result) {
  if (path.empty()) {
    *result = HKEY_CLASSES_ROOT;
    return ERROR_SUCCESS;
  }
  auto open = std::make_unique<OpenKey>();
  open->path = path;
  const WORD handle = handles().allocate(HandleType::Other, std::move(open));
  if (!handle) return ERROR_OUTOFMEMORY;
  *result = handle;
  return ERROR_SUCCESS;
}

RegKey& makePath(RegKey& root, const std::vector<std::string>& path, bool& made) {
  RegKey* key = &root;
  for (const std::string& part : path) {
    RegKey* next = key->find(part);
    if (!next) {
      made = true;
      next = &key->findOrAdd(part);
    }
    key = next;
  }
  return *key;
}

// What every call but RegCloseKey does first: an injected failure, a damaged file, then the
// full path of `subKey` below `key` (logged with the call).
LONG locate(RegCall& call, HKEY key, LPCSTR subKey, std::vector<std::string>& path) {
  if (const LONG failure = call.injected()) return failure;
  if (registry().damaged) return ERROR_BADDB;
  const LONG status = fullPath(key, subKey, path);
  call.setKey(path);
  return status;
}

}  // namespace

}  // namespace px::shell

using namespace px;
using namespace px::shell;

LONG RegOpenKey(HKEY key, LPCSTR subKey, HKEY* result) {
  RegCall call("RegOpenKey", ERROR_CANTOPEN);
  if (!result) return call.finish(ERROR_INVALID_PARAMETER);
  *result = 0;
  std::vector<std::string> path;
  if (const LONG status = locate(call, key, subKey, path)) return call.finish(status);
  if (!walk(registry().root, path)) return call.finish(ERROR_BADKEY);
  return call.finish(openHandle(path, result));
}

LONG RegCreateKey(HKEY key, LPCSTR subKey, HKEY* result) {
  RegCall call("RegCreateKey", ERROR_CANTWRITE);
  if (!result) return call.finish(ERROR_INVALID_PARAMETER);
  *result = 0;
  std::vector<std::string> path;
  if (const LONG status = locate(call, key, subKey, path)) return call.finish(status);
  RegistryState& state = registry();
  bool made = false;
  makePath(state.root, path, made);
  if (made)
    if (const LONG saved = commit(state)) return call.finish(saved);
  return call.finish(openHandle(path, result));
}

LONG RegCloseKey(HKEY key) {
  RegCall call("RegCloseKey", ERROR_SUCCESS);
  if (key == HKEY_CLASSES_ROOT) return call.finish(ERROR_SUCCESS);
  if (key > 0xFFFF) return call.finish(ERROR_BADKEY);
  const WORD handle = static_cast<WORD>(key);
  auto* open = dynamic_cast<OpenKey*>(handles().find(handle, HandleType::Other, "RegCloseKey"));
  if (!open) return call.finish(ERROR_BADKEY);
  call.setKey(open->path);
  handles().release(handle, HandleType::Other);
  return call.finish(ERROR_SUCCESS);
}

LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* sizeBytes) {
  RegCall call("RegQueryValue", ERROR_CANTREAD);
  if (!value || !sizeBytes || *sizeBytes <= 0) return call.finish(ERROR_INVALID_PARAMETER);
  std::vector<std::string> path;
  if (const LONG status = locate(call, key, subKey, path)) return call.finish(status);
  const RegKey* found = walk(registry().root, path);
  if (!found) return call.finish(ERROR_BADKEY);
  const std::size_t copied = std::min<std::size_t>(found->value.size(), static_cast<std::size_t>(*sizeBytes) - 1);
  std::memcpy(value, found->value.data(), copied);
  value[copied] = '\0';
  *sizeBytes = static_cast<LONG>(copied + 1);
  call.setValue(std::string(value, copied));
  return call.finish(ERROR_SUCCESS);
}

LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD /*sizeBytes*/) {
  RegCall call("RegSetValue", ERROR_CANTWRITE);
  if (type != REG_SZ || !data) return call.finish(ERROR_INVALID_PARAMETER);
  call.setValue(data);
  std::vector<std::string> path;
  if (const LONG status = locate(call, key, subKey, path)) return call.finish(status);
  if (path.empty()) return call.finish(ERROR_ACCESS_DENIED);  // the root holds no value
  RegistryState& state = registry();
  bool made = false;
  makePath(state.root, path, made).value = data;
  return call.finish(commit(state));
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey) {
  RegCall call("RegDeleteKey", ERROR_CANTWRITE);
  std::vector<std::string> path;
  if (const LONG status = locate(call, key, subKey, path)) return call.finish(status);
  if (path.empty()) return call.finish(ERROR_ACCESS_DENIED);
  RegistryState& state = registry();
  const std::string last = path.back();
  path.pop_back();
  RegKey* parent = walk(state.root, path);
  if (!parent || !parent->remove(last)) return call.finish(ERROR_BADKEY);
  return call.finish(commit(state));
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD sizeBytes) {
  RegCall call("RegEnumKey", ERROR_CANTREAD);
  if (!name || sizeBytes == 0) return call.finish(ERROR_INVALID_PARAMETER);
  std::vector<std::string> path;
  if (const LONG status = locate(call, key, nullptr, path)) return call.finish(status);
  const RegKey* found = walk(registry().root, path);
  if (!found || index >= found->subkeys.size()) return call.finish(ERROR_BADKEY);
  const std::string& subName = found->subkeys[index]->name;
  const std::size_t copied = std::min<std::size_t>(subName.size(), sizeBytes - 1);
  std::memcpy(name, subName.data(), copied);
  name[copied] = '\0';
  call.setValue(std::string(name, copied));
  return call.finish(ERROR_SUCCESS);
}
