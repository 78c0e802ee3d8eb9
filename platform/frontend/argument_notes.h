// What a program started from pxrun's command line is given, and notes for the arguments a DOS
// program cannot open as written: a host path (the programs see only the machine's drives) or
// a long name (DOS names are 8.3).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace px::frontend {

struct ProgramArguments {
  // The words joined by blanks, as WinExec passes them; a host path to a place on one of the
  // machine's drives is given as its DOS path instead.
  std::string commandLine;
  // One line for each word a DOS program cannot open as written, naming the machine folder
  // and, for a long name of an existing file, the 8.3 alias the drive gives it; and one for
  // each of pxrun's own options written after the program's name (the program gets it).
  std::vector<std::string> notes;
};

// `words` are the arguments as the shell passed them: each is one name, blanks and all. Needs
// the session's drives.
ProgramArguments programArguments(const std::vector<std::string>& words, const std::filesystem::path& machineDir);

}  // namespace px::frontend
