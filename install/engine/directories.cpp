/*
 * Turns the script's directory keywords into real paths, and creates directories a level at a
 * time. ResolveDirectoryKeywords rewrites each option's path in place, consulting system.ini, the
 * environment, premiere.ini and the script's own language. MakeDirectoryPath and
 * CreateTargetDirectory build any missing parents recursively.
 */
#include "install/engine/directories.h"

#include "install/profile/text_helpers.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/profile.h"

#include <cerrno>

namespace install::engine {

namespace {

using profile::EqualNoCase;
using profile::ToUpperText;

constexpr char kDefaultTarvoDirectory[] = "C:\\TARVO";
constexpr char kDefaultPremiereDirectory[] = "C:\\PREMIERE";
constexpr std::size_t kPathChars = 256;

bool isDirectory(std::string_view path) {
  const px::DosPath resolved = px::resolveDosPath(path);
  return resolved.error == 0 && resolved.exists && resolved.isDirectory;
}

std::string profileText(const char* section, const char* key, const char* file) {
  char buffer[kPathChars] = {};
  GetPrivateProfileString(section, key, "", buffer, sizeof buffer, file);
  return buffer;
}

std::string tarvoDirectory() {
  const std::string from_system_ini = profileText("tboot.description", "tarvoPATH", "system.ini");
  // A system.ini value shorter than three characters, too short for "C:\", is passed over.
  if (from_system_ini.size() >= 3) return from_system_ini;
  if (const char* from_environment = px::dos::getenv("TARVOPATH")) return from_environment;
  return kDefaultTarvoDirectory;
}

std::string winTarvoDirectory(WindowsVersion version) {
  // Windows 3.1 uses the TARVO lookup, Windows 95 a TARVO folder in the Windows directory, and an
  // unknown version the default.
  switch (version) {
    case WindowsVersion::Windows31: return tarvoDirectory();
    case WindowsVersion::Windows95: return px::windowsDirectory() + "\\TARVO";
    case WindowsVersion::Unknown: break;
  }
  return kDefaultTarvoDirectory;
}

bool writableDirectory(const std::string& path) { return isDirectory(path) && px::dos::access(path.c_str(), 2) == 0; }

std::string premiereDirectory(std::string_view script_path) {
  const std::string directory = profileText("Premiere", "PREMIEREDIRECTORY", "premiere.ini");
  // A value of two characters or fewer gives the default; a directory that cannot be written is
  // returned without a subfolder.
  if (directory.size() <= 2) return kDefaultPremiereDirectory;
  if (!writableDirectory(directory)) return directory;
  const std::string language =
      ToUpperText(profileText("default", "language", std::string(script_path).c_str()));
  const auto endsWith = [&language](std::string_view token) {
    return language.size() >= token.size() && language.compare(language.size() - token.size(), token.size(), token) == 0;
  };
  // A language ending FRA picks MODULES, DEU picks ZSMODULE, any other PLUGINS. If that one cannot
  // be written, the first writable of MODULES and ZSMODULE wins, else PLUGINS unchecked: DEU
  // without ZSMODULE but with a writable MODULES gives \MODULES.
  const std::string chosen = directory + (endsWith("FRA") ? "\\MODULES" : endsWith("DEU") ? "\\ZSMODULE" : "\\PLUGINS");
  if (writableDirectory(chosen)) return chosen;
  for (const char* plugin_folder : {"\\MODULES", "\\ZSMODULE"}) {
    if (writableDirectory(directory + plugin_folder)) return directory + plugin_folder;
  }
  return directory + "\\PLUGINS";
}

}  // namespace

int MakeDirectoryPath(std::string_view path) {
  if (isDirectory(path)) return 0;
  const std::string text(path);
  if (px::dos::mkdir(text.c_str()) == 0) return 0;
  // Only a missing parent leads to building parents; any other mkdir failure is final.
  if (errno != ENOENT) return -1;
  const std::size_t last = text.find_last_of('\\');
  // With no backslash, or only one at the start, there is no parent left to make; C:\A\B makes
  // C:\A first, then retries itself.
  if (last == std::string::npos || last == 0) return -1;
  if (MakeDirectoryPath(std::string_view(text).substr(0, last)) != 0) return -1;
  return px::dos::mkdir(text.c_str()) == 0 ? 0 : -1;
}

int CreateTargetDirectory(std::string_view path) {
  while (path.size() > 3 && path.back() == '\\') path.remove_suffix(1);
  return MakeDirectoryPath(path) == 0 ? script::kResultDone : script::kResultTargetFailed;
}

void ResolveDirectoryKeywords(script::OptionTable& options, WindowsVersion version, std::string_view script_path) {
  for (script::InstallOption& option : options) {
    // A zero mask ends the table; options after it are left untouched.
    if (option.mask == 0) break;
    const std::string word = ToUpperText(option.path);
    std::string resolved;
    if (EqualNoCase(word, "SYSTEM")) resolved = px::systemDirectory();
    else if (EqualNoCase(word, "WINDOWS")) resolved = px::windowsDirectory();
    else if (EqualNoCase(word, "TARVO")) resolved = tarvoDirectory();
    else if (EqualNoCase(word, "WINTARVO")) resolved = winTarvoDirectory(version);
    else if (EqualNoCase(word, "PREMIERE")) resolved = premiereDirectory(script_path);
    if (resolved.empty()) {
      option.path = word;   // a literal path; EditPath keeps the case as written
      continue;
    }
    // A resolved keyword is upper-cased into both path and edit_path, unlike a literal path, whose
    // edit_path stays as it was.
    option.path = ToUpperText(resolved);
    option.edit_path = option.path;
  }
}

}  // namespace install::engine
