// Notes for program arguments a DOS program cannot open as written: a host path (the
// programs see only the machine's drives) or a long name (DOS names are 8.3).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace px::frontend {

// One line for each such argument of `args` (blank-separated), naming the machine folder and,
// for a long name of an existing file, the 8.3 alias the drive gives it. Needs the session's
// drives.
std::vector<std::string> argumentNotes(const std::string& args, const std::filesystem::path& machineDir);

}  // namespace px::frontend
