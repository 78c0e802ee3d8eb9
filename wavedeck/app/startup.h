// Start-up bookkeeping: what InitApplication has set up so far, so that a failed start undoes
// exactly that, in reverse order, and the shutdown releases each piece once.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

struct StartupRecord {
  BOOL commonRegistered = FALSE;
  BOOL waveStore = FALSE;
  BOOL documentTable = FALSE;
  BOOL uiRegistered = FALSE;
  int classesRegistered = 0;  // how many of the window classes, in table order
  BOOL oleServer = FALSE;
  BOOL panelBitmaps = FALSE;
};

// The record of the recorder running in the current task.
StartupRecord& startupRecord();

// Each release does its piece only when it was set up, and marks it released.
void ReleaseDrawingObjects();
void ReleasePanelBitmaps();
void ReleaseOleServer();
void ReleaseWindowClasses();
void ReleaseUiRegistration();
void ReleaseDocumentTable();
void ReleaseWaveStore();
void ReleaseCommonRegistration();

// Undoes everything a failed start set up, in reverse order.
void UnwindStartup();

// Logs one start-up step (`wavedeck.start`, step = name), so the order can be followed.
void TraceStartStep(const char* step);

}  // namespace wavedeck
