// The document table: 32 slots in one global block, the open order and the current document.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/state.h"

#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/memory.h"

#include <cstring>
#include <map>
#include <memory>

namespace wavedeck {

namespace documents_detail {

namespace {

// Every copy of the recorder has its own data segment: one record per task.
struct DocumentStates {
  std::map<HTASK, std::unique_ptr<DocumentState>> byTask;
};

}  // namespace

DocumentState& state() {
  auto& states = px::machine().state<DocumentStates>();
  auto& slot = states.byTask[px::scheduler().currentTaskHandle()];
  if (!slot) slot = std::make_unique<DocumentState>();
  return *slot;
}

}  // namespace documents_detail

using documents_detail::state;

BOOL AllocDocumentTable() {
  auto& s = state();
  if (s.table) return TRUE;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Document) * MAX_DOCUMENTS);
  if (!block) return FALSE;
  auto* table = static_cast<Document*>(GlobalLock(block));
  if (!table) {
    GlobalFree(block);
    return FALSE;
  }
  s.tableBlock = block;
  s.table = table;
  s.order = OpenOrder{};
  return TRUE;
}

void FreeDocumentTable() {
  auto& s = state();
  if (!s.tableBlock) return;
  GlobalUnlock(s.tableBlock);
  GlobalFree(s.tableBlock);
  s.tableBlock = 0;
  s.table = nullptr;
  s.order = OpenOrder{};
}

Document& document(int index) { return state().table[index & (MAX_DOCUMENTS - 1)]; }

OpenOrder& openOrder() { return state().order; }

int currentDocumentIndex() { return state().order.current; }

int openDocumentCount() { return state().order.count; }

Document* currentDocument() {
  auto& s = state();
  if (!s.table || s.order.count == 0) return nullptr;
  return &s.table[s.order.current];
}

WORD nextUntitledNumber() { return state().untitledCounter; }

int FindOrderIndex(int index) {
  const OpenOrder& order = state().order;
  for (int position = 0; position < order.count; ++position) {
    if (order.order[position] == index) return position;
  }
  return order.count;
}

}  // namespace wavedeck
