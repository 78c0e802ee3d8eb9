/*
 * Serves the profile functions from a per-machine cache of parsed ini texts keyed by host path.
 * Every read goes through load, which rereads the host file only when its stamp changed or was
 * flagged racy, and reparses only when the bytes differ. A write copies the cached text, edits the
 * copy, and hands it to save. save writes a temporary file beside the target, renames it over the
 * target, and then seeds the cache with the saved text and its new stamp.
 */
#include "platform/kernel/profile.h"

#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/fileio.h"
#include "platform/kernel/hoststamp.h"
#include "platform/kernel/inifile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace px {

namespace {

// A directory counts as absent, so a profile path naming a folder reads like a missing file.
std::optional<HostStamp> signatureOf(const std::filesystem::path& host) {
  auto stamp = hostStamp(host);
  if (!stamp || stamp->isDirectory) return std::nullopt;
  return stamp;
}

// racy holds isRacy's verdict on the stamp. A racy entry is reread on the next load even when its
// stamp still matches.
struct CachedFile {
  HostStamp signature;
  bool racy = false;
  std::string bytes;
  ini::IniText text;
};

struct ProfileState {
  std::unordered_map<std::string, CachedFile> files;
  // Counts every host read, including rereads whose bytes matched and needed no parse.
  std::uint64_t reads = 0;
};

ProfileState& state() { return machine().state<ProfileState>(); }

// A name without ':', '\\' or '/' lives in the Windows directory, so "APP.INI" resolves as
// windowsDirectory() + "\\APP.INI". A NULL name becomes "" and so names the directory itself,
// which load treats as missing.
DosPath profilePath(LPCSTR fileName) {
  const std::string name = fileName ? fileName : "";
  if (name.find_first_of(":\\/") == std::string::npos) return resolveDosPath(windowsDirectory() + "\\" + name);
  return resolveDosPath(name);
}

// The parsed file, or nullptr when it does not exist.
const ini::IniText* load(const DosPath& path) {
  auto& files = state().files;
  const std::string key = path.host;
  // A bad path, a missing file or a directory erases any cached entry, so a file deleted on the
  // host is not served from the cache.
  const auto signature = (path.error == 0 && path.exists && !path.isDirectory) ? signatureOf(path.host) : std::nullopt;
  if (!signature) {
    files.erase(key);
    return nullptr;
  }
  auto it = files.find(key);
  if (it != files.end() && it->second.signature == *signature && !it->second.racy) return &it->second.text;
  std::ifstream in(path.host, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ++state().reads;
  // files[key] creates the entry when none existed. It is parsed then, and again only when the
  // bytes changed, so a touched but unchanged file keeps its parsed text.
  CachedFile& cached = files[key];
  if (it == files.end() || cached.bytes != bytes) {
    cached.text = ini::IniText::parse(bytes);
    cached.bytes = std::move(bytes);
  }
  cached.signature = *signature;
  cached.racy = isRacy(*signature);
  return &cached.text;
}

// Writes `bytes` to a fresh temporary file beside the target; its path, or nullopt.
std::optional<DosPath> writeTemporary(const DosPath& target, const std::string& bytes) {
  // The temporary file goes in the target's own directory; for "C:\\WINDOWS\\APP.INI" that
  // directory is "C:\\WINDOWS".
  const std::string directory = target.dosPath.substr(0, target.dosPath.rfind('\\'));
  // Tries ~INI0001.TMP through ~INIFFFF.TMP, skipping names that exist or that create reports as
  // existing. Any other failure gives up with nullopt.
  for (unsigned n = 1; n < 0x10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "\\~INI%04X.TMP", n);
    const DosPath temp = resolveDosPath(directory + name);
    if (temp.error != 0) return std::nullopt;
    if (temp.exists) continue;
    if (fileio::injected("kernel.file.create", 0, doserr::kAccessDenied)) return std::nullopt;
    const fileio::Opened opened = fileio::create(temp, 0, true);
    if (opened.handle == HFILE_ERROR) {
      if (opened.error == doserr::kFileExists) continue;
      return std::nullopt;
    }
    // An injected write supplies its own count. A short count removes the partial temporary file.
    const auto failed = fileio::injectedWrite(opened.handle, bytes.data(), bytes.size());
    const long written = failed ? *failed : fileio::write(opened.handle, bytes.data(), bytes.size());
    fileio::close(opened.handle);
    if (written == static_cast<long>(bytes.size())) return resolveDosPath(temp.dosPath);
    fileio::removeFile(resolveDosPath(temp.dosPath));
    return std::nullopt;
  }
  return std::nullopt;
}

// Bad paths, unwritable drives and read-only files are refused before anything is written.
BOOL save(const DosPath& path, const ini::IniText& text) {
  if (path.error != 0 || !path.validName || path.isDirectory) return FALSE;
  if (fileio::writableDrive(path.drive) != 0) return FALSE;
  if (path.exists && fileio::isReadOnlyFile(path.host)) return FALSE;
  const std::string bytes = text.serialize();
  const auto temp = writeTemporary(path, bytes);
  if (!temp) return FALSE;
  // When the rename fails, the temporary file is removed and the target keeps its old content.
  if (fileio::injected("kernel.file.rename", 0, doserr::kAccessDenied) || fileio::renameEntry(*temp, path, true) != 0) {
    fileio::removeFile(*temp);
    return FALSE;
  }
  fileio::logCall("profile", path.dosPath, static_cast<std::int64_t>(bytes.size()));
  // The path is resolved again because the target may not have existed before. The fresh entry
  // lets the next read skip the host unless its stamp is racy.
  const DosPath written = resolveDosPath(path.dosPath);
  state().files.erase(path.host);
  if (auto signature = signatureOf(written.host)) {
    state().files[written.host] = CachedFile{*signature, isRacy(*signature), bytes, text};
  }
  return TRUE;
}

// Copies at most size-1 characters plus a NUL and returns the count. Callers pass a size of at
// least 1.
int copyString(std::string_view text, LPSTR buffer, int size) {
  const int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

// Names each NUL-terminated, then a final NUL; cut to size-2 characters and two NULs.
int copyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
  std::string joined;
  for (const auto& name : names) {
    joined += name;
    joined += '\0';
  }
  // For {"A","BC"}, joined is "A\0BC\0" with length 5. With size 6 it fits, gets a sixth NUL, and
  // returns 5. With size 5 it is cut to "A\0B" plus two NULs and returns 3.
  const auto length = static_cast<int>(joined.size());
  if (length + 1 <= size) {
    std::memcpy(buffer, joined.data(), joined.size());
    buffer[length] = '\0';
    return length;
  }
  // A one-byte buffer holds only a NUL.
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, joined.data(), static_cast<std::size_t>(size - 2));
  buffer[size - 2] = buffer[size - 1] = '\0';
  return size - 2;
}

// Skips blanks, takes an optional '-', then reads digits until the first non-digit. The value
// wraps modulo 2^32, and "-1" negates to all ones. "12ab" gives 12, while "abc" and "" give 0.
UINT parseProfileInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
  return static_cast<UINT>(negative ? 0u - value : value);
}

}  // namespace

std::uint64_t profileFileReads() { return state().reads; }

// The next read of each file goes to the host again.
void flushProfileCache() { state().files.clear(); }

}  // namespace px

using namespace px;

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size, LPCSTR fileName) {
  // Returns 0 without reading anything when the buffer is missing or the size is not positive.
  if (buffer == nullptr || size <= 0) return 0;
  const ini::IniText* text = load(profilePath(fileName));
  std::string_view fallback = defaultValue ? defaultValue : "";
  while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) fallback.remove_suffix(1);
  // A missing file lists no sections, which leaves just the final NUL.
  if (section == nullptr) return copyList(text ? text->sections() : std::vector<std::string>{}, buffer, size);
  if (key == nullptr) {
    const auto keys = text ? text->keys(section) : std::nullopt;
    // A missing section with a NULL key gives the default as a single string, not as a list.
    return keys ? copyList(*keys, buffer, size) : copyString(fallback, buffer, size);
  }
  // An empty key never matches and falls back to the default.
  const auto value = (text && *key != '\0') ? text->value(section, key) : std::nullopt;
  return copyString(value ? std::string_view(*value) : fallback, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
  const ini::IniText* text = load(profilePath(fileName));
  const auto value = (text && section && key && *key != '\0') ? text->value(section, key) : std::nullopt;
  // The default is cast, not parsed, and a present but empty value parses to 0.
  return value ? parseProfileInt(*value) : static_cast<UINT>(defaultValue);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  // All three arguments NULL only flushes the cache and returns FALSE.
  if (section == nullptr && key == nullptr && value == nullptr) {
    flushProfileCache();
    return FALSE;
  }
  if (section == nullptr) return FALSE;
  const DosPath path = profilePath(fileName);
  const ini::IniText* current = load(path);
  ini::IniText text = current ? *current : ini::IniText{};
  if (key == nullptr) {
    // Removing a section or key that is not there succeeds without touching the file.
    if (!text.removeSection(section)) return TRUE;
  } else if (value == nullptr) {
    if (!text.removeKey(section, key)) return TRUE;
  } else {
    // A key that already reads as the value is left as it is: the file is not rewritten, so a
    // write-protected or full drive does not fail a write that changes nothing.
    if (current && current->value(section, key) == std::string_view(value)) return TRUE;
    text.set(section, key, value);
  }
  return save(path, text);
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
  // WIN.INI has no directory part, so it resolves in the Windows directory.
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, "WIN.INI");
}
