// Resources: each module's table of string tables, menus, accelerators, dialog templates and
// the bytes of bitmaps, icons and cursors drawn by its code; and the Win16 calls that read
// them through an instance handle.
//
// Names are found without regard to case; MAKEINTRESOURCE ids and "#123" are ids. Types are
// the RT_* ids or names of a module's own.
//
// Loading follows Windows: FindResource gives the same HRSRC for the same resource, and
// LoadResource shares one loaded copy (a global block outside the memory cap) among its
// callers until the last FreeResource. That copy is the module's bytes copied once per load:
// a program may rewrite it (the installer translates dialog templates in place) and every
// holder sees the change; the module's table itself never changes.
#pragma once

#include "platform/core/types.h"
#include "platform/kernel/accelerators.h"
#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/menutemplate.h"

#include <compare>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Resource types, for the Win16 calls (tables are built with the add* functions below).
inline const LPCSTR RT_CURSOR = MAKEINTRESOURCE(1);
inline const LPCSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline const LPCSTR RT_ICON = MAKEINTRESOURCE(3);
inline const LPCSTR RT_MENU = MAKEINTRESOURCE(4);
inline const LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline const LPCSTR RT_STRING = MAKEINTRESOURCE(6);
inline const LPCSTR RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline const LPCSTR RT_RCDATA = MAKEINTRESOURCE(10);

namespace px {

enum class ResourceType : WORD {
  Cursor = 1,
  Bitmap = 2,
  Icon = 3,
  Menu = 4,
  Dialog = 5,
  String = 6,
  Accelerator = 9,
  RcData = 10,
};

// A resource (or resource type) name: an id, or a name kept upper-cased for lookup.
class ResourceId {
 public:
  ResourceId(int id) : id_(static_cast<WORD>(id)) {}
  ResourceId(ResourceType type) : id_(static_cast<WORD>(type)) {}
  // A Win16 name argument: a MAKEINTRESOURCE pointer, "#123", or a name (nullptr = id 0).
  ResourceId(const char* nameOrId);
  ResourceId(const std::string& name) : ResourceId(name.c_str()) {}

  bool isId() const { return key_.empty(); }
  WORD id() const { return id_; }
  const std::string& name() const { return key_; }
  auto operator<=>(const ResourceId&) const = default;

 private:
  WORD id_ = 0;
  std::string key_;
};

class ResourceTable {
 public:
  // --- Building (module start-up code) ---
  ResourceTable& addString(WORD id, std::string text);
  ResourceTable& addStrings(std::initializer_list<std::pair<WORD, std::string>> strings);
  ResourceTable& addAccelerators(ResourceId name, const std::vector<AcceleratorEntry>& entries);
  ResourceTable& addMenu(ResourceId name, const MenuDescription& menu);
  ResourceTable& addDialog(ResourceId name, const DialogDescription& dialog);
  ResourceTable& addBitmap(ResourceId name, std::vector<BYTE> bytes);
  ResourceTable& addIcon(ResourceId name, std::vector<BYTE> bytes);
  // A picture drawn by code: made when it is first looked up, then kept, so a start pays only
  // for the pictures the program shows.
  using BytesMaker = std::function<std::vector<BYTE>()>;
  ResourceTable& addBitmap(ResourceId name, BytesMaker make);
  ResourceTable& addIcon(ResourceId name, BytesMaker make);
  ResourceTable& addResource(ResourceId type, ResourceId name, BytesMaker make);
  ResourceTable& addCursor(ResourceId name, std::vector<BYTE> bytes);
  // Any type, including named ones of the module's own, with bytes as given.
  ResourceTable& addResource(ResourceId type, ResourceId name, std::vector<BYTE> bytes);

  // --- Reading ---
  const std::string* string(WORD id) const;
  const std::vector<BYTE>* find(const ResourceId& type, const ResourceId& name) const;

 private:
  std::map<WORD, std::string> strings_;
  using Key = std::pair<ResourceId, ResourceId>;
  // Made resources move from makers_ to resources_ on first lookup.
  mutable std::map<Key, std::vector<BYTE>> resources_;
  mutable std::map<Key, BytesMaker> makers_;
};

// The bytes of a module's resource, as the module holds them (LoadMenu, LoadBitmap, LoadIcon
// and LoadCursor build their objects from these).
std::optional<std::span<const BYTE>> resourceBytes(HINSTANCE instance, LPCSTR name, LPCSTR type);
std::optional<std::span<const BYTE>> menuTemplate(HINSTANCE instance, LPCSTR name);

}  // namespace px

// Copies at most max_chars-1 characters and a NUL; returns the characters copied. A missing id
// gives 0 and an empty buffer (max_chars > 0). Failure points "kernel.loadstring" and
// "kernel.loadstring.<id>".
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int max_chars);
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
void* LockResource(HGLOBAL loaded);
BOOL UnlockResource(HGLOBAL loaded);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
// Drops one hold on a loaded resource (the last frees it): FALSE on success, TRUE for a
// handle that is no loaded resource.
BOOL FreeResource(HGLOBAL loaded);
