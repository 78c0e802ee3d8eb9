// What the install.ini fuzz entry does with one input, shared with the corpus test: the bytes
// become C:\SETUP\INSTALL.INI on the current machine and go through the installer's section
// reader and its tables: options, disks, both package lists, the default filter, the language
// mask, archive lines and variable expansion. Every table stays within its limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace install::fuzzing {

// False when an invariant broke (the caller aborts). `machineDir` is the machine's folder.
bool exerciseInstallScript(const std::filesystem::path& machineDir, const std::uint8_t* data, std::size_t size);

}  // namespace install::fuzzing
