/*
 * Win16 LZ calls over the SZDD expander. LZInit reads a header and returns a plain file's HFILE
 * unchanged, or places an LzFile in a free slot of per-machine state and returns LZ_FIRST_HANDLE
 * plus the slot index. LZRead, LZSeek, LZClose and CopyLZFile look the handle up in those slots
 * and fall back to plain file calls when it is not there. LZSeek only records a pending position;
 * the next LZRead settles it, restarting after the header when moving back, then decoding forward.
 * Errors come back as negative LZERROR codes.
 */
#include "platform/lzexpand/lzexpand.h"

#include "platform/core/machine.h"
#include "platform/lzexpand/hfile_stream.h"
#include "platform/lzexpand/szdd.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace px::lz {

namespace {

// One open compressed file: its HFILE and the expander reading it.
struct LzFile {
  // expander is built from reader, which is declared earlier and so constructed first; the member
  // order matters.
  LzFile(HFILE handle, DWORD expanded) : file(handle), reader(handle), expanded_bytes(expanded), expander(reader, expanded) {}
  HFILE file;
  HFileReader reader;
  DWORD expanded_bytes;
  SzddExpander expander;
  // Where LZSeek put the reading position; the expander gets there at the next read.
  std::optional<DWORD> pending_position;
};

// The library's one data segment.
struct LzLibrary {
  // An empty slot is a free handle; slot index plus LZ_FIRST_HANDLE is the handle number.
  std::array<std::unique_ptr<LzFile>, LZ_MAX_HANDLES> slots;
  // LZStart calls minus LZDone calls, never below zero.
  int starts = 0;
};

// Lives in the machine's state, so each machine has its own slots.
LzLibrary& library() { return machine().state<LzLibrary>(); }

LzFile* findLzFile(HFILE handle) {
  // Out-of-range handles are plain HFILEs; an in-range handle with an empty slot also gives null.
  if (handle < LZ_FIRST_HANDLE || handle >= LZ_FIRST_HANDLE + LZ_MAX_HANDLES) return nullptr;
  return library().slots[static_cast<std::size_t>(handle - LZ_FIRST_HANDLE)].get();
}

// A seek by 0 from the current position leaves the position as it was and fails on a handle that
// is not open.
bool isOpenHFile(HFILE file) { return file >= 0 && _llseek(file, 0, 1) != HFILE_ERROR; }

// Decodes and drops bytes until the expander stands at `target`.
LONG skipTo(LzFile& lz, DWORD target) {
  std::array<BYTE, 1024> scratch{};
  while (lz.expander.position() < target) {
    // Steps of at most 1024 bytes: going from 0 to 3000 decodes 1024, 1024, then 952.
    const DWORD step = std::min<DWORD>(static_cast<DWORD>(scratch.size()), target - lz.expander.position());
    const long got = lz.expander.read(std::span<BYTE>(scratch).first(step));
    if (got < 0) return LZERROR_READ;
    // A target past the data stops at the end, and the position reached is returned, not the
    // target.
    if (got == 0) break;
  }
  return static_cast<LONG>(lz.expander.position());
}

// Brings the expander to the position a seek asked for: from the start again when it lies
// behind, then decoding forward. 0, or LZERROR_READ.
LONG settlePendingSeek(LzFile& lz) {
  if (!lz.pending_position) return 0;
  const DWORD target = *lz.pending_position;
  // Cleared before settling, so a failed settle is not retried at the next read.
  lz.pending_position.reset();
  if (target < lz.expander.position()) {
    // Decoding cannot run backward, so the source rewinds to the first byte after the header and
    // the expander starts over.
    if (!lz.reader.seek(static_cast<DWORD>(kSzddHeaderBytes))) return LZERROR_READ;
    lz.expander.restart();
  }
  return skipTo(lz, target) < 0 ? LZERROR_READ : 0;
}

}  // namespace

}  // namespace px::lz

using px::lz::library;
using px::lz::LzFile;

int LZStart() {
  // Always reports success; the count only balances LZDone.
  ++library().starts;
  return 1;
}

void LZDone() {
  if (library().starts > 0) --library().starts;
}

HFILE LZOpenFile(LPCSTR name, OFSTRUCT* info, WORD style) {
  OFSTRUCT local;
  // A local OFSTRUCT lets callers pass null.
  OFSTRUCT* of = info ? info : &local;
  const HFILE file = OpenFile(name, of, style);
  if (file == HFILE_ERROR) return LZERROR_BADINHANDLE;
  // Any mode other than plain reading returns the raw HFILE without looking for compression.
  const bool reading = (style & (OF_WRITE | OF_READWRITE | OF_CREATE | OF_DELETE | OF_EXIST | OF_PARSE)) == 0;
  if (!reading) return file;
  const HFILE handle = LZInit(file);
  // When LZInit refuses the file, the HFILE opened here is closed; a plain file comes back as that
  // same HFILE and stays open.
  if (handle < 0) _lclose(file);
  return handle;
}

HFILE LZInit(HFILE source) {
  if (!px::lz::isOpenHFile(source)) return LZERROR_BADINHANDLE;
  px::lz::HFileReader reader(source);
  px::lz::SzddHeader header;
  if (_llseek(source, 0, 0) != 0 || px::lz::readSzddHeader(reader, header) < 0) return LZERROR_READ;
  switch (header.kind) {
    // A file without the SZDD header passes through as its own HFILE, so later LZ calls treat it
    // as plain.
    case px::lz::SzddKind::Plain: return source;
    case px::lz::SzddKind::Truncated: return LZERROR_READ;
    case px::lz::SzddKind::UnknownMode: return LZERROR_UNKNOWNALG;
    case px::lz::SzddKind::Szdd: break;
  }
  auto& slots = library().slots;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i]) continue;
    slots[i] = std::make_unique<LzFile>(source, header.expanded_bytes);
    return LZ_FIRST_HANDLE + static_cast<HFILE>(i);
  }
  // All LZ_MAX_HANDLES slots are in use.
  return LZERROR_GLOBALLOC;
}

int LZRead(HFILE file, void* buffer, int bytes) {
  // A null buffer is allowed only with a zero count.
  if (bytes < 0 || (buffer == nullptr && bytes > 0)) return LZERROR_BADVALUE;
  const std::span<BYTE> into(static_cast<BYTE*>(buffer), static_cast<std::size_t>(bytes));
  if (LzFile* lz = px::lz::findLzFile(file)) {
    // A pending LZSeek is applied first, so the read starts at the sought position.
    if (px::lz::settlePendingSeek(*lz) < 0) return LZERROR_READ;
    const long got = lz->expander.read(into);
    return got < 0 ? LZERROR_READ : static_cast<int>(got);
  }
  // Not an LZ handle: reads the HFILE directly, which a plain file returned by LZInit relies on.
  if (!px::lz::isOpenHFile(file)) return LZERROR_BADINHANDLE;
  px::lz::HFileReader reader(file);
  const long got = reader.read(into);
  return got < 0 ? LZERROR_READ : static_cast<int>(got);
}

LONG LZSeek(HFILE file, LONG offset, int origin) {
  LzFile* lz = px::lz::findLzFile(file);
  if (lz == nullptr) {
    if (!px::lz::isOpenHFile(file)) return LZERROR_BADINHANDLE;
    const LONG position = _llseek(file, offset, origin);
    return position == HFILE_ERROR ? LZERROR_BADVALUE : position;
  }
  // Origins as for _llseek: 0 from the start, 1 from the current position, 2 from the end.
  if (origin < 0 || origin > 2) return LZERROR_BADVALUE;
  // As the library does, a seek only moves the reading position (the end is the header's
  // length); the next read expands up to it.
  const DWORD current = lz->pending_position.value_or(lz->expander.position());
  // Relative seeks count from a still-pending target, so seeking to 100 and then by +50 gives 150;
  // the end is expanded_bytes from the header.
  const std::int64_t base = origin == 0 ? 0 : origin == 1 ? current : lz->expanded_bytes;
  const std::int64_t target = base + offset;
  // A target before 0 or past the expanded length is refused, and the pending position stays as it
  // was.
  if (target < 0 || target > static_cast<std::int64_t>(lz->expanded_bytes)) return LZERROR_BADVALUE;
  lz->pending_position = static_cast<DWORD>(target);
  return static_cast<LONG>(target);
}

void LZClose(HFILE file) {
  // A plain HFILE is closed directly.
  if (px::lz::findLzFile(file) == nullptr) {
    _lclose(file);
    return;
  }
  auto& slot = library().slots[static_cast<std::size_t>(file - LZ_FIRST_HANDLE)];
  _lclose(slot->file);
  // Freeing the slot lets a later LZInit reuse this handle number.
  slot.reset();
}

LONG CopyLZFile(HFILE source, HFILE dest) {
  LzFile* lz = px::lz::findLzFile(source);
  const HFILE file = lz ? lz->file : source;
  if (!px::lz::isOpenHFile(file)) return LZERROR_BADINHANDLE;
  if (!px::lz::isOpenHFile(dest)) return LZERROR_BADOUTHANDLE;
  // Copies from the file's start, however much the handle had already read.
  if (_llseek(file, 0, 0) != 0) return LZERROR_READ;
  px::lz::HFileReader reader(file);
  px::lz::HFileWriter writer(dest);
  // copyExpanded also copies a plain source as it is.
  const LONG result = px::lz::copyExpanded(reader, writer);
  if (lz) {
    // The copy read the file from its start: the handle's own reading starts again too.
    lz->reader.seek(static_cast<DWORD>(px::lz::kSzddHeaderBytes));
    lz->expander.restart();
    lz->pending_position.reset();
  }
  return result;
}

// Same as CopyLZFile.
LONG LZCopy(HFILE source, HFILE dest) { return CopyLZFile(source, dest); }

int GetExpandedName(LPCSTR source, LPSTR buffer) {
  if (source == nullptr || buffer == nullptr) return LZERROR_BADVALUE;
  OFSTRUCT info;
  const HFILE file = OpenFile(source, &info, OF_READ);
  if (file == HFILE_ERROR) return LZERROR_BADINHANDLE;
  std::array<BYTE, px::lz::kSzddHeaderBytes> first{};
  // Reads only the header-sized first bytes; a shorter file passes fewer bytes to the probe.
  const UINT got = _lread(file, first.data(), static_cast<UINT>(first.size()));
  _lclose(file);
  if (got == static_cast<UINT>(HFILE_ERROR)) return LZERROR_READ;
  const auto header = px::lz::probeSzddHeader(std::span<const BYTE>(first).first(got));
  // Only an SZDD header supplies a missing last character; any other file gets 0.
  const BYTE missing = header.kind == px::lz::SzddKind::Szdd ? header.missing_last_char : 0;
  const std::string name = px::lz::expandedName(source, missing);
  // buffer must hold the expanded name and its terminator.
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 1;
}
