/*
 * Keeps a module's strings and its typed, named resources in a ResourceTable, and implements the
 * Win16 resource calls on top of it. A resource is stored as bytes or as a maker that runs on its
 * first find, after which the bytes stay in the table at a fixed address. FindResource gives one
 * HRSRC per such address. LoadResource copies the bytes into a single global block shared by every
 * holder and counted in holds. FreeResource drops holds and frees that block at the last release.
 */
#include "platform/kernel/resources.h"

#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/kernel/codepages.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"

#include <algorithm>
#include <cstring>

namespace px {

// NULL or an integer resource becomes its id. "#123" (one to five digits, value at most 0xFFFF)
// becomes id 123, matching MAKEINTRESOURCE(123). "#70000" and all other text become a name.
ResourceId::ResourceId(const char* nameOrId) {
  if (nameOrId == nullptr || IS_INTRESOURCE(nameOrId)) {
    id_ = RESOURCE_ID(nameOrId);
    return;
  }
  const std::string_view text(nameOrId);
  if (text.size() > 1 && text.size() <= 6 && text[0] == '#' &&
      text.find_first_not_of("0123456789", 1) == std::string_view::npos) {
    const unsigned long value = std::stoul(std::string(text.substr(1)));
    if (value <= 0xFFFF) {
      id_ = static_cast<WORD>(value);
      return;
    }
  }
  // Names are upper-cased in code page 1252, so lookups ignore case.
  key_ = cp1252UpperCase(text);
  if (key_.empty()) key_ = "\"\"";  // an empty name stays a name, never id 0
}

// A later string with the same id replaces the earlier one.
ResourceTable& ResourceTable::addString(WORD id, std::string text) {
  strings_[id] = std::move(text);
  return *this;
}

ResourceTable& ResourceTable::addStrings(std::initializer_list<std::pair<WORD, std::string>> strings) {
  for (const auto& [id, text] : strings) addString(id, text);
  return *this;
}

ResourceTable& ResourceTable::addAccelerators(ResourceId name, const std::vector<AcceleratorEntry>& entries) {
  return addResource(ResourceType::Accelerator, std::move(name), buildAcceleratorTable(entries));
}

ResourceTable& ResourceTable::addMenu(ResourceId name, const MenuDescription& menu) {
  return addResource(ResourceType::Menu, std::move(name), buildMenuTemplate(menu));
}

ResourceTable& ResourceTable::addDialog(ResourceId name, const DialogDescription& dialog) {
  return addResource(ResourceType::Dialog, std::move(name), buildDialogTemplate(dialog));
}

ResourceTable& ResourceTable::addBitmap(ResourceId name, std::vector<BYTE> bytes) {
  return addResource(ResourceType::Bitmap, std::move(name), std::move(bytes));
}

ResourceTable& ResourceTable::addBitmap(ResourceId name, BytesMaker make) {
  return addResource(ResourceType::Bitmap, std::move(name), std::move(make));
}

ResourceTable& ResourceTable::addIcon(ResourceId name, BytesMaker make) {
  return addResource(ResourceType::Icon, std::move(name), std::move(make));
}

// Adding a maker drops stored bytes under the same key, and the bytes overload drops a maker, so
// the last add wins in either form.
ResourceTable& ResourceTable::addResource(ResourceId type, ResourceId name, BytesMaker make) {
  Key key{std::move(type), std::move(name)};
  resources_.erase(key);
  makers_[std::move(key)] = std::move(make);
  return *this;
}

ResourceTable& ResourceTable::addIcon(ResourceId name, std::vector<BYTE> bytes) {
  return addResource(ResourceType::Icon, std::move(name), std::move(bytes));
}

ResourceTable& ResourceTable::addCursor(ResourceId name, std::vector<BYTE> bytes) {
  return addResource(ResourceType::Cursor, std::move(name), std::move(bytes));
}

ResourceTable& ResourceTable::addResource(ResourceId type, ResourceId name, std::vector<BYTE> bytes) {
  Key key{std::move(type), std::move(name)};
  makers_.erase(key);
  resources_[std::move(key)] = std::move(bytes);
  return *this;
}

const std::string* ResourceTable::string(WORD id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? nullptr : &it->second;
}

// Stored bytes are returned first. Otherwise the maker is moved out and erased before it runs and
// its result is stored, so it runs once and later finds return the same vector address.
const std::vector<BYTE>* ResourceTable::find(const ResourceId& type, const ResourceId& name) const {
  const Key key{type, name};
  if (auto it = resources_.find(key); it != resources_.end()) return &it->second;
  auto maker = makers_.find(key);
  if (maker == makers_.end()) return nullptr;
  const BytesMaker make = std::move(maker->second);
  makers_.erase(maker);
  return &resources_.emplace(key, make()).first->second;
}

namespace {

// What an HRSRC stands for, and its one shared loaded copy.
struct FoundResource final : HandleObject {
  // bytes points into the module's table, loaded is the shared global copy, and holds counts
  // LoadResource calls not yet freed.
  const std::vector<BYTE>* bytes = nullptr;
  HGLOBAL loaded = 0;
  unsigned holds = 0;
};

struct ResourceState {
  // The address of the table's bytes identifies a resource, so repeated finds share one HRSRC.
  std::map<const std::vector<BYTE>*, HRSRC> found;  // by the module's bytes
  // FreeResource receives only the global block and looks up its resource here.
  std::map<HGLOBAL, HRSRC> loadedFrom;
};

ResourceState& resourceState() { return machine().state<ResourceState>(); }

// Both type and name go through ResourceId, so each may be an integer id, "#n" or a name.
const std::vector<BYTE>* lookUp(HINSTANCE instance, LPCSTR name, LPCSTR type) {
  const ResourceTable* table = resourcesOf(instance);
  return table == nullptr ? nullptr : table->find(ResourceId(type), ResourceId(name));
}

FoundResource* foundResource(HRSRC resource, std::string_view api) {
  return handles().get<FoundResource>(resource, HandleType::Resource, api);
}

void copyTruncated(const std::string& text, LPSTR buffer, int max_chars, int& copied) {
  // For "Hello" with max_chars 4, this copies "Hel" plus a NUL and sets copied to 3.
  copied = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(max_chars - 1)));
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(copied));
  buffer[copied] = 0;
}

}  // namespace

std::optional<std::span<const BYTE>> resourceBytes(HINSTANCE instance, LPCSTR name, LPCSTR type) {
  const std::vector<BYTE>* bytes = lookUp(instance, name, type);
  if (bytes == nullptr) return std::nullopt;
  return std::span<const BYTE>(*bytes);
}

std::optional<std::span<const BYTE>> menuTemplate(HINSTANCE instance, LPCSTR name) {
  return resourceBytes(instance, name, MAKEINTRESOURCE(static_cast<WORD>(ResourceType::Menu)));
}

}  // namespace px

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int max_chars) {
  if (buffer == nullptr || max_chars <= 0) return 0;
  // The buffer is emptied first, so every failure path returns 0 with an empty string.
  buffer[0] = 0;
  const bool failAll = px::failures().shouldFail("kernel.loadstring");
  // Failures can be injected for all strings or for one id, such as "kernel.loadstring.5".
  const bool failThis = px::failures().shouldFail("kernel.loadstring." + std::to_string(id));
  if (failAll || failThis) return 0;
  const px::ResourceTable* table = px::resourcesOf(instance);
  const std::string* text = table == nullptr ? nullptr : table->string(static_cast<WORD>(id));
  if (text == nullptr) return 0;
  int copied = 0;
  px::copyTruncated(*text, buffer, max_chars, copied);
  return copied;
}

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
  const std::vector<BYTE>* bytes = px::lookUp(instance, name, type);
  if (bytes == nullptr) return 0;
  auto& found = px::resourceState().found;
  auto it = found.find(bytes);
  if (it != found.end()) return it->second;
  auto object = std::make_unique<px::FoundResource>();
  object->bytes = bytes;
  const HRSRC handle = px::handles().allocate(px::HandleType::Resource, std::move(object));
  // A failed allocation returns 0 and records nothing, so the next find tries again.
  if (handle != 0) found.emplace(bytes, handle);
  return handle;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
  px::FoundResource* found = px::foundResource(resource, "LoadResource");
  if (found == nullptr) return 0;
  // The shared copy is reused only while it is held and its global handle still lives. Otherwise a
  // new copy is made and holds restarts at 1.
  if (found->holds > 0 && px::handles().isLive(found->loaded, px::HandleType::Global)) {
    ++found->holds;
    return found->loaded;
  }
  found->loaded = px::allocateUncountedGlobal(found->bytes->data(), found->bytes->size());
  if (found->loaded == 0) return 0;
  found->holds = 1;
  px::resourceState().loadedFrom[found->loaded] = resource;
  return found->loaded;
}

void* LockResource(HGLOBAL loaded) { return GlobalLock(loaded); }
BOOL UnlockResource(HGLOBAL loaded) { return GlobalUnlock(loaded); }

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  const px::FoundResource* found = px::foundResource(resource, "SizeofResource");
  return found == nullptr ? 0 : static_cast<DWORD>(found->bytes->size());
}

// Returns FALSE when a hold was released and TRUE for a block not loaded here or no longer held.
// Only the last release frees the block and forgets it.
BOOL FreeResource(HGLOBAL loaded) {
  auto& loadedFrom = px::resourceState().loadedFrom;
  auto it = loadedFrom.find(loaded);
  if (it == loadedFrom.end()) return TRUE;
  px::FoundResource* found = px::foundResource(it->second, "FreeResource");
  if (found == nullptr || found->loaded != loaded || found->holds == 0) return TRUE;
  if (--found->holds == 0) {
    GlobalFree(loaded);
    found->loaded = 0;
    loadedFrom.erase(it);
  }
  return FALSE;
}
