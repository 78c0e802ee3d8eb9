// The ring-0 registry: a tree of keys (names compared without case) holding binary values, one
// per machine, kept in the machine as C:\WINDOWS\SYSTEM.DAT, with the calls the drivers make. Every call can be made to fail
// ("vmm.reg.open", ".create", ".close", ".delete", ".query", ".set"; the rule's code is the
// answer, 5 when it names none); each call is logged ("registry"). A create, delete or set that
// SYSTEM.DAT cannot take (the file could not be written) is taken back and answers
// ERROR_CANTWRITE; the file is then as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace px::vmm {

using HKEY = std::uint32_t;

inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_MORE_DATA = 234;
inline constexpr long ERROR_CANTWRITE = 1013;
inline constexpr std::uint32_t REG_BINARY = 3;

long _RegOpenKey(HKEY parent, const std::string& path, HKEY* key);
long _RegCreateKey(HKEY parent, const std::string& path, HKEY* key);
long _RegCloseKey(HKEY key);
// Deletes the key and everything below it.
long _RegDeleteKey(HKEY parent, const std::string& path);
// `*sizeBytes` in: the buffer's size; out: the value's size. A value larger than the buffer
// answers ERROR_MORE_DATA and copies nothing.
long _RegQueryValueEx(HKEY key, const std::string& name, std::uint32_t* type, std::uint8_t* buffer,
                      std::uint32_t* sizeBytes);
long _RegSetValueEx(HKEY key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                    std::uint32_t sizeBytes);

// Tests: read a value or see whether a key exists (path below HKEY_LOCAL_MACHINE).
bool registryKeyExists(const std::string& path);
std::optional<std::vector<std::uint8_t>> registryValue(const std::string& path, const std::string& name);
std::uint32_t openRegistryKeys();

}  // namespace px::vmm
