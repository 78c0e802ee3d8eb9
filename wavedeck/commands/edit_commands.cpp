// Commands of the table that the table carries out itself: the selection commands of the
// Edit menu and the command line handed over by a second start.
#include "wavedeck/app/app.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/store/wave_store.h"

#include "platform/kernel/memory.h"

#include <cstring>
#include <string>

namespace wavedeck {

namespace {

constexpr LONG kNoSelection = -1;

void selectAll(Document& doc) {
  const DWORD frames = WaveBufferFrames(doc.buffer);
  if (frames == 0) {
    // Nothing to select in an empty buffer.
    doc.selStart = kNoSelection;
    return;
  }
  doc.selStart = 0;
  doc.selEnd = static_cast<LONG>(frames - 1);
}

}  // namespace

void OnEditCommand(HWND, UINT id, LPARAM) {
  Document* doc = currentDocument();
  if (!doc) return;
  switch (id) {
    case CMD_SELECT_ALL:
      selectAll(*doc);
      break;
    case CMD_SELECT_NONE:
      doc->selStart = kNoSelection;
      break;
    default:
      break;
  }
}

void OnCommandLineHandoff(HWND, UINT, LPARAM lParam) {
  const HGLOBAL block = static_cast<HGLOBAL>(LOWORD(lParam));
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  if (!bytes) return;
  const std::string commandLine(bytes, strnlen(bytes, GlobalSize(block)));
  OpenCommandLineFiles(commandLine.c_str());
  GlobalUnlock(block);
}

}  // namespace wavedeck
