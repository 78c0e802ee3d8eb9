// What the undo component keeps for the running copy of the recorder.
#pragma once

#include "wavedeck/undo/undo.h"

namespace wavedeck::undo_detail {

UndoState& state();

}  // namespace wavedeck::undo_detail
