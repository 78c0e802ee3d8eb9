/*
 * Sets up the recorder as an OLE 1 server. RegisterOleClass writes the class, its file extension,
 * open command, server path, Play and Edit verbs and data formats under HKEY_CLASSES_ROOT, but
 * only when the class key has no value yet. StartOleServer first registers the three clipboard
 * formats into the per-copy OleFormats that the object callbacks compare against. It then
 * registers the server and records whether the command line asked for an embedding start.
 * StopOleServer frees the server's records and zeroes the formats, leaving the per-copy state as
 * it was before StartOleServer.
 */
#include "wavedeck/ole/ole_start.h"
#include "wavedeck/ole/ole_server.h"

#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"

#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/shell/shellapi.h"
#include "platform/kernel/atoms.h"

#include <cstring>
#include <string>

namespace wavedeck {

namespace {

constexpr int kStringBytes = 128;
constexpr int kPathBytes = 260;
constexpr char kEmbeddingWord[] = "Embedding";
constexpr std::size_t kEmbeddingCompared = 9;  // characters 2 to 10

// Creates the key, sets its value (the NUL counted) and closes it; a failed value write
// deletes the key only when this call made it (a key that was there before stays).
void SetRegKeyValue(const std::string& subKey, const std::string& value) {
  // Whether the key existed is checked first, so a failed write removes only a key this call
  // created.
  HKEY existing = 0;
  const bool existed = RegOpenKey(HKEY_CLASSES_ROOT, subKey.c_str(), &existing) == ERROR_SUCCESS;
  if (existed) RegCloseKey(existing);
  HKEY key = 0;
  if (RegCreateKey(HKEY_CLASSES_ROOT, subKey.c_str(), &key) != ERROR_SUCCESS) return;
  const LONG written = RegSetValue(key, nullptr, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  if (written != ERROR_SUCCESS && !existed) RegDeleteKey(HKEY_CLASSES_ROOT, subKey.c_str());
}

std::string programPath() {
  char path[kPathBytes] = {};
  GetModuleFileName(program().instance, path, kPathBytes);
  return path;
}

}  // namespace

OleFormats& oleFormats() { return perCopy<OleFormats>(); }

void RegisterOleClass() {
  const std::string className = RecorderString(IDS_OLE_CLASS);
  char existing[kStringBytes] = {};
  LONG size = kStringBytes;
  // Any value on the class key stops the whole registration, so existing entries are never
  // rewritten.
  if (RegQueryValue(HKEY_CLASSES_ROOT, className.c_str(), existing, &size) == ERROR_SUCCESS) return;

  const std::string path = programPath();
  const std::string protocol = className + "\\protocol\\StdFileEditing\\";
  SetRegKeyValue(className, RecorderString(IDS_OLE_READABLE));
  SetRegKeyValue(RecorderString(IDS_OLE_EXTENSION), className);
  // The open command passes the file as %1 after the program path.
  SetRegKeyValue(className + "\\shell\\open\\" + "command", path + " %1");
  SetRegKeyValue(protocol + "server", path);
  SetRegKeyValue(protocol + "verb\\0", RecorderString(IDS_OLE_VERB_PLAY));
  SetRegKeyValue(protocol + "verb\\1", RecorderString(IDS_OLE_VERB_EDIT));
  SetRegKeyValue(protocol + "SetDataFormats", RecorderString(IDS_OLE_SET_FORMATS));
  SetRegKeyValue(protocol + "RequestDataFormats", RecorderString(IDS_OLE_REQUEST_FORMATS));
}

BOOL IsEmbeddingCommandLine(LPCSTR commandLine) {
  if (!commandLine) return FALSE;
  // The copy is cut after its tenth character.
  const std::string copy = std::string(commandLine).substr(0, 1 + kEmbeddingCompared);
  // "/Embedding" has ten characters and matches, while "/Embed" is too short and fails. Text after
  // the tenth character, as in "/Embedding x.wav", is ignored.
  if (copy.size() < 1 + kEmbeddingCompared) return FALSE;
  return std::strncmp(copy.c_str() + 1, kEmbeddingWord, kEmbeddingCompared) == 0;
}

int StartOleServer(LPCSTR commandLine, int show) {
  OleFormats& formats = oleFormats();
  formats.native = RegisterClipboardFormat(RecorderString(IDS_CF_NATIVE).c_str());
  formats.ownerLink = RegisterClipboardFormat(RecorderString(IDS_CF_OWNERLINK).c_str());
  formats.objectLink = RegisterClipboardFormat(RecorderString(IDS_CF_OBJECTLINK).c_str());
  // A format answering 0 stops the start before the server is registered.
  if (!formats.native || !formats.ownerLink || !formats.objectLink) return 0;
  if (!RegisterOleServer(show)) return 0;
  // embedding is set only after the server registered.
  program().embedding = IsEmbeddingCommandLine(commandLine);
  return 1;
}

void StopOleServer() {
  FreeOleServer();
  // The formats are zeroed after the records go.
  oleFormats() = OleFormats{};
}

}  // namespace wavedeck
