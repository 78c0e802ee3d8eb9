// Buffers that read their frames in place from a wave file must let go of that file before
// anything overwrites it: each gets a copy of its frames, kept under its own index so that
// every owner of the index (document, undo, clipboard) holds the copy.
#include "platform/kernel/dospath.h"
#include "wavedeck/store/store_internal.h"
#include "wavedeck/store/wave_store.h"

#include <utility>

namespace wavedeck {

namespace {

constexpr UINT kDetailReaderOpen = 1;  // as when the file cannot be created

bool readsFile(UINT index, LPCSTR path) {
  const WaveBuffer* record = store::usedRecord(index);
  return record != nullptr && record->storage == StorageKind::InPlace && pxSameFile(record->path, path);
}

// Gives `index` a copy of its frames; the in-place storage is released. A buffer open at
// this moment (sound playing from it) cannot be copied: the file cannot be written then.
bool detach(UINT index) {
  if (store::usedRecord(index)->isOpen) {
    store::report(store::mainWindow(), store::kPlaceFile, kDetailReaderOpen, IDS_CANNOT_CREATE_WAVE);
    return false;
  }
  const UINT copy = DuplicateWaveBuffer(index);
  if (copy == 0) return false;
  std::swap(*store::anyRecord(index), *store::anyRecord(copy));
  FreeWaveBuffer(copy);
  return true;
}

}  // namespace

BOOL DetachInPlaceReaders(LPCSTR path) {
  if (path == nullptr) return 0;
  // The table may grow while copies are made; walk it by index.
  for (UINT index = 1; index < store::table().count; ++index) {
    if (readsFile(index, path) && !detach(index)) return 0;
  }
  return 1;
}

}  // namespace wavedeck
