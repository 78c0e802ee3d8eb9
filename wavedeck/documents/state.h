// What the documents keep for one copy of the recorder (inside the documents component).
#pragma once

#include "wavedeck/documents/documents.h"

namespace wavedeck::documents_detail {

struct DocumentState {
  HGLOBAL tableBlock = 0;      // the 32 records, locked for the life of the program
  Document* table = nullptr;
  OpenOrder order{};
  WORD untitledCounter = 1;    // numbers the next untitled document
  int currentBeforeNew = -1;   // the document current before NewDocument took a slot
  EmbeddingCalls embedding;
  Document none{};             // answered for a slot while no table exists
};

DocumentState& state();

}  // namespace wavedeck::documents_detail
