// Names in the file dialogs: the file-name part of a path, its kind, the Open dialog's result.
#include "wavedeck/documents/file_dialogs.h"

#include "platform/common/common.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"
#include "wavedeck/program.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace wavedeck::documents_detail {

namespace {

constexpr int kFilterChars = 256;

}  // namespace

// The last backslash or colon wins: "C:\WAVES\A.WAV" and "C:A.WAV" both give "A.WAV", and a path
// with neither is returned whole.
const char* FileNamePart(LPCSTR path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == ':') name = p + 1;
  }
  return name;
}

WORD KindFromExtension(LPCSTR path) {
  // Only the last dot counts, compared without case: "TAKE.1.MID" is MIDI, and a name without a
  // dot is wave.
  const char* dot = std::strrchr(FileNamePart(path), '.');
  if (!dot) return DOC_WAVE;
  if (lstrcmpi(dot + 1, "mid") == 0 || lstrcmpi(dot + 1, "rmi") == 0) return DOC_MIDI;
  return DOC_WAVE;
}

bool HasExtension(LPCSTR path) { return std::strchr(FileNamePart(path), '.') != nullptr; }

std::string LowerCased(const std::string& text) {
  std::string copy = text;
  // The conversion runs in place on the copy over its exact length; an empty text comes back
  // untouched.
  if (!copy.empty()) AnsiLowerBuff(copy.data(), static_cast<UINT>(copy.size()));
  return copy;
}

std::string UpperCased(const std::string& text) {
  std::string copy = text;
  if (!copy.empty()) AnsiUpperBuff(copy.data(), static_cast<UINT>(copy.size()));
  return copy;
}

std::string WorkingDirectory() {
  char directory[DOCUMENT_PATH_CHARS] = {};
  GetWorkingDirectory(directory);
  return directory;
}

std::string WorkingDirectoryWithSlash() {
  std::string text = WorkingDirectory();
  // A root such as "C:\" already ends in the slash; "C:\WAVES" becomes "C:\WAVES\".
  if (text.empty() || text.back() != '\\') text += '\\';
  return text;
}

std::string LoadFilter(UINT id) {
  char text[kFilterChars] = {};
  const int length = LoadString(program().instance, id, text, sizeof text);
  if (length <= 0) return {};
  // The loaded text's last character is the separator: "Wave|*.wav|" splits at '|' into
  // "Wave\0*.wav\0", and one more NUL ends the list.
  const char separator = text[length - 1];
  std::string filter(text, static_cast<std::size_t>(length));
  for (char& c : filter)
    if (c == separator) c = '\0';
  return filter + '\0';
}

std::vector<std::string> BlankSeparatedWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while ((start = text.find_first_not_of(' ', start)) != std::string_view::npos) {
    // For the last word find answers npos, which min turns into the text's end.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

std::vector<std::string> OpenedPaths(const char* result, std::size_t size) {
  const char* end = std::find(result, result + size, '\0');  // the result's NUL, or its end
  const std::vector<std::string> words = BlankSeparatedWords(std::string_view(result, end));
  // No word, or a single full path, needs no joining and comes back as it is.
  if (words.size() <= 1) return words;
  std::string directory = words.front();
  // Each word is non-empty, so back() is safe; the directory keeps its case while names are
  // upper-cased: "c:\waves a.wav" gives "c:\waves\A.WAV".
  if (directory.back() != '\\') directory += '\\';
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < words.size(); ++i) paths.push_back(directory + UpperCased(words[i]));
  return paths;
}

}  // namespace wavedeck::documents_detail
