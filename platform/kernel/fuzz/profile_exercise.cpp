#include "platform/kernel/fuzz/profile_exercise.h"

#include "platform/kernel/inifile.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace px::fuzzing {

namespace {

constexpr char kFile[] = "C:\\FUZZ.INI";
constexpr char kMissing[] = "\x01missing";
constexpr int kListChars = 4096;
constexpr int kValueChars = 256;

// The names a NULL section or key lists; nothing more than fits the list's buffer.
bool listNames(LPCSTR section, std::vector<std::string>& names) {
  std::vector<char> buffer(kListChars, '\x7F');
  const int count = GetPrivateProfileString(section, nullptr, "", buffer.data(), kListChars, kFile);
  if (count < 0 || count > kListChars - 2 || buffer[static_cast<std::size_t>(count)] != '\0') return false;
  for (std::size_t at = 0; at < static_cast<std::size_t>(count);) {
    const std::string name(buffer.data() + at);
    names.push_back(name);
    at += name.size() + 1;
  }
  return true;
}

// The value of a key, or kMissing; false when the answer overran what it says it wrote.
bool readValue(LPCSTR section, LPCSTR key, std::string& value) {
  char buffer[kValueChars];
  const int count = GetPrivateProfileString(section, key, kMissing, buffer, kValueChars, kFile);
  if (count < 0 || count >= kValueChars || buffer[count] != '\0') return false;
  value.assign(buffer, static_cast<std::size_t>(count));
  GetPrivateProfileInt(section, key, 7, kFile);
  return true;
}

bool reads(LPCSTR section, LPCSTR key, const std::string& expected) {
  std::string value;
  return readValue(section, key, value) && value == expected;
}

}  // namespace

bool exerciseProfile(const std::filesystem::path& machineDir, const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(machineDir / "C" / "FUZZ.INI", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  flushProfileCache();

  // Names with a NUL byte come out of the lists in pieces, which name nothing of the file; the
  // change of an existing key is tried only on files without one.
  const bool namesWhole = std::find(data, data + size, 0) == data + size;
  std::vector<std::string> sections;
  if (!listNames(nullptr, sections)) return false;
  std::string firstSection, firstKey;
  for (std::size_t s = 0; s < sections.size() && s < 64; ++s) {
    std::vector<std::string> keys;
    if (!listNames(sections[s].c_str(), keys)) return false;
    for (std::size_t k = 0; k < keys.size() && k < 64; ++k) {
      std::string value;
      if (!readValue(sections[s].c_str(), keys[k].c_str(), value)) return false;
      if (namesWhole && firstKey.empty() && !keys[k].empty()) {
        firstSection = sections[s];
        firstKey = keys[k];
      }
    }
  }

  // A new section and key read back as written.
  if (!WritePrivateProfileString("Fuzz Written", "FuzzKey", "written value", kFile)) return true;  // no room
  if (!reads("Fuzz Written", "FuzzKey", "written value")) return false;
  // An existing key takes a new value, then goes.
  if (!firstKey.empty()) {
    if (!WritePrivateProfileString(firstSection.c_str(), firstKey.c_str(), "changed", kFile)) return false;
    if (!reads(firstSection.c_str(), firstKey.c_str(), "changed")) return false;
    if (!WritePrivateProfileString(firstSection.c_str(), firstKey.c_str(), nullptr, kFile)) return false;
  }
  // The written section goes again, its key with it (unless the file had such a section of its
  // own, whose later duplicates then come to light).
  if (!WritePrivateProfileString("Fuzz Written", nullptr, nullptr, kFile)) return false;
  const bool hadOwn = std::any_of(sections.begin(), sections.end(), [](const std::string& name) {
    return ini::fold(name) == "fuzz written";
  });
  return hadOwn || reads("Fuzz Written", "FuzzKey", kMissing);
}

}  // namespace px::fuzzing
