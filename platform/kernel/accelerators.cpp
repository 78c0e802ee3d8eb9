/*
 * Converts accelerator tables between their packed byte form (a flags byte, a key and a command
 * per entry) and lists of entries, and loads them from resources as handles. LoadAccelerators
 * remembers each table it creates under the address of the resource bytes, in machine-wide state,
 * so loading the same resource again returns the same handle while it is live. acceleratorEntries
 * resolves a handle back to its entries.
 */
#include "platform/kernel/accelerators.h"

#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/kernel/bytestream.h"
#include "platform/kernel/resources.h"

#include <map>

namespace px {
namespace {

constexpr BYTE kLastEntry = 0x80;

struct AcceleratorTable final : HandleObject {
  std::vector<AcceleratorEntry> entries;
};

struct AcceleratorState {
  std::map<const BYTE*, HACCEL> loaded;  // by the module's bytes
};

}  // namespace

std::vector<BYTE> buildAcceleratorTable(const std::vector<AcceleratorEntry>& entries) {
  ByteWriter out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool last = i + 1 == entries.size();
    // The end bit is stripped from the caller's flags and set only on the last entry, so the
    // parser stops exactly there; no entries give no bytes.
    out.u8(static_cast<BYTE>((entries[i].flags & ~kLastEntry) | (last ? kLastEntry : 0)));
    out.u16(entries[i].key);
    out.u16(entries[i].command);
  }
  return out.take();
}

std::optional<std::vector<AcceleratorEntry>> parseAcceleratorTable(std::span<const BYTE> bytes) {
  ByteReader in(bytes);
  std::vector<AcceleratorEntry> entries;
  while (!in.atEnd()) {
    AcceleratorEntry entry;
    const BYTE flags = in.u8();
    entry.flags = flags & ~kLastEntry;
    entry.key = in.u16();
    entry.command = in.u16();
    // A truncated entry makes the whole table invalid.
    if (!in.ok()) return std::nullopt;
    entries.push_back(entry);
    // The end bit ends the table; bytes after it are ignored.
    if ((flags & kLastEntry) != 0) return entries;
  }
  // Running out of bytes without an end bit is accepted only for empty input, which yields an
  // empty list.
  return entries.empty() ? std::optional(entries) : std::nullopt;
}

const std::vector<AcceleratorEntry>* acceleratorEntries(HACCEL table) {
  const auto* found = handles().get<AcceleratorTable>(table, HandleType::Accelerator, "TranslateAccelerator");
  return found == nullptr ? nullptr : &found->entries;
}

}  // namespace px

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  // Failure injection: the load fails as if the resource were missing.
  if (px::failures().shouldFail("user.resource")) return 0;
  const auto bytes = px::resourceBytes(instance, name, RT_ACCELERATOR);
  if (!bytes) return 0;
  auto& loaded = px::machine().state<px::AcceleratorState>().loaded;
  auto it = loaded.find(bytes->data());
  // A remembered handle that is no longer live is not reused; the bytes are parsed into a new
  // table.
  if (it != loaded.end() && px::handles().isLive(it->second, px::HandleType::Accelerator)) return it->second;
  auto entries = px::parseAcceleratorTable(*bytes);
  if (!entries) return 0;
  auto table = std::make_unique<px::AcceleratorTable>();
  table->entries = std::move(*entries);
  const HACCEL handle = px::handles().allocate(px::HandleType::Accelerator, std::move(table));
  // Only a handle that was actually allocated is remembered.
  if (handle != 0) loaded[bytes->data()] = handle;
  return handle;
}
