// Target directories: making a directory with its missing parents, and the directory
// keywords of the option table (SYSTEM, WINDOWS, TARVO, WINTARVO, PREMIERE).
#pragma once

#include "install/script/script_tables.h"

#include <string_view>

namespace install::engine {

enum class WindowsVersion { Windows31, Windows95, Unknown };

// 0 when the directory exists or was made (parents first), -1 otherwise.
int MakeDirectoryPath(std::string_view path);
// A trailing backslash is removed; 0, or 11 when the directory can't be made.
int CreateTargetDirectory(std::string_view path);

// Replaces the keyword paths of every option by their directories (upper-cased; EditPath
// follows for the keywords). `script_path` names install.ini ([default] language picks the
// plug-in folder of PREMIERE).
void ResolveDirectoryKeywords(script::OptionTable& options, WindowsVersion version, std::string_view script_path);

}  // namespace install::engine
