// Files named on the command line, at start and from a second start's hand-off.
#include "wavedeck/app/app.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"

#include "platform/common/common.h"
#include "platform/kernel/memory.h"

#include <cstring>

namespace wavedeck {

namespace {

// Where a failed copy of the command line is reported.
constexpr UINT kCopyPlace = 11;
constexpr UINT kCopyDetail = 1;
constexpr std::size_t kCopySlack = 4;

bool isBlank(char c) { return c == ' '; }
bool endsWalk(char c) { return c == '-' || c == '/'; }

// Opens each word of the text until a word that begins with '-' or '/'.
void openWords(char* text) {
  char* p = text;
  while (*p) {
    while (isBlank(*p)) ++p;
    if (!*p || endsWalk(*p)) return;
    char* word = p;
    while (*p && !isBlank(*p)) ++p;
    const bool last = *p == '\0';
    *p = '\0';
    OpenDocuments(program().mainWindow, word, FALSE);
    if (last) return;
    ++p;
  }
}

}  // namespace

void OpenCommandLineFiles(LPCSTR text) {
  if (!text) return;
  const std::size_t length = std::strlen(text);
  const HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, static_cast<UINT>(length + kCopySlack));
  char* copy = block ? static_cast<char*>(LocalLock(block)) : nullptr;
  if (!copy) {
    if (block) LocalFree(block);
    ShowInternalError(program().instance, program().mainWindow, IDS_APP_NAME, kCommonLocalMemoryFailed,
                      AREA_RECORDING, kCopyPlace, kCopyDetail, 0);
    return;
  }
  std::memcpy(copy, text, length + 1);
  openWords(copy);
  LocalUnlock(block);
  LocalFree(block);
}

}  // namespace wavedeck
