// The path rules of the browse dialog: splitting a typed path into its directory and its DOS
// name, whether a path names an existing directory or drive, how a directory is shown, and a
// pattern's extension.
#pragma once

#include <string>

namespace filescan {

struct SplitPath {
  std::string directory;  // ends in '\' or ':', or is empty
  std::string name;       // at most 12 characters
};

// The last ':' or '\' is looked for only among the last 12 characters (a DOS name has at most
// 12). Without one there, the name is the last 12 characters and the directory the rest.
SplitPath splitPath(const std::string& path);

// Shorter than 127 characters, no '*' or '?', and either a drive letter with ':' (a trailing
// '\' ignored) or a directory that can be made current on its drive (the drive's current
// directory is put back at once).
bool namesDirectoryOrDrive(const std::string& path);

// A directory as shown or listed: its trailing '\' removed, except for a root ("\", "c:\").
std::string withoutTrailingSlash(const std::string& directory);

// The pattern from its last '.' on, or nothing when it has no '.'.
std::string patternExtension(const std::string& pattern);

// The pattern of a name: a star and the name's extension (its last '.' and up to three
// characters) when it has a '.' that is not its first character, else "*.*".
std::string patternForName(const std::string& name);

std::string lowerCase(std::string text);
std::string trimBlanks(const std::string& text);

}  // namespace filescan
