// Files named on the command line, at start and from a second start's hand-off.
#include "wavedeck/app/app.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"

#include "platform/common/common.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"

#include <cstring>
#include <string>
#include <string_view>

namespace wavedeck {

namespace {

// Where a failed copy of the command line is reported.
constexpr UINT kCopyPlace = 11;
constexpr UINT kCopyDetail = 1;
constexpr std::size_t kCopySlack = 4;

bool isBlank(char c) { return c == ' '; }
bool endsWalk(char c) { return c == '-' || c == '/'; }

// Gives each word of the text to `each` until a word that begins with '-' or '/'; answers
// where the walk stopped (the text's end or that word).
template <typename Each>
std::size_t walkFileNames(std::string_view text, Each each) {
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && isBlank(text[p])) ++p;
    if (p == text.size() || endsWalk(text[p])) break;
    const std::size_t word = p;
    while (p < text.size() && !isBlank(text[p])) ++p;
    each(std::string(text.substr(word, p - word)));
  }
  return p;
}

// The name made absolute, or as written when the drives cannot parse it.
std::string absoluteName(const std::string& name) {
  OFSTRUCT info;
  if (OpenFile(name.c_str(), &info, OF_PARSE) == HFILE_ERROR || info.szPathName[0] == '\0') return name;
  return info.szPathName;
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
  walkFileNames(copy, [](const std::string& name) { OpenDocuments(program().mainWindow, name.c_str(), FALSE); });
  LocalUnlock(block);
  LocalFree(block);
}

std::string AbsoluteCommandLine(LPCSTR text) {
  if (!text) return {};
  const std::string_view line(text);
  std::string out;
  const std::size_t rest = walkFileNames(line, [&](const std::string& name) {
    if (!out.empty()) out += ' ';
    out += absoluteName(name);
  });
  if (rest < line.size()) {
    if (!out.empty()) out += ' ';
    out += line.substr(rest);
  }
  return out;
}

}  // namespace wavedeck
