#include "platform/frontend/argument_notes.h"

#include "platform/frontend/options.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/shortnames.h"

#include <cstdlib>
#include <system_error>

namespace px::frontend {

namespace {

namespace fs = std::filesystem;

// "/tmp/x.wav", "./x.wav", "../x.wav", "~/x.wav": plainly a name on the host. A lone "/X" is
// a switch.
bool isPlainlyHostPath(const std::string& word) {
  if (word.starts_with("./") || word.starts_with("../") || word.starts_with("~/")) return true;
  return word.size() > 1 && word.front() == '/' && word.find('/', 1) != std::string::npos;
}

// "machine/C/SND/x.wav": a relative host path when it names something on the host. DOS paths
// name their drive ("C:/X") or use backslashes.
bool isRelativeHostPath(const std::string& word) {
  if (word.front() == '/' || word.find('/') == std::string::npos) return false;
  if (word.find_first_of(":\\") != std::string::npos) return false;
  std::error_code ec;
  return fs::exists(word, ec);
}

fs::path hostPathOf(const std::string& word) {
  const char* home = std::getenv("HOME");
  const fs::path named = word.starts_with("~/") && home && *home ? fs::path(home) / word.substr(2) : fs::path(word);
  std::error_code ec;
  const fs::path absolute = fs::absolute(named, ec);
  return fs::weakly_canonical(absolute, ec);
}

std::string lastComponent(const std::string& dosPath) {
  const std::size_t cut = dosPath.find_last_of("\\/:");
  return cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
}

std::string machineFolderText(const fs::path& machineDir) {
  return "DOS programs see only the machine folder " + machineDir.string() + " (drive C: is " +
         (machineDir / "C").string() + ")";
}

std::string outsideMachineNote(const std::string& word, const fs::path& machineDir) {
  return "'" + word + "' is a host path; " + machineFolderText(machineDir) +
         ": copy the file there and name it by its DOS path (C:\\...)";
}

// The DOS name of the host file a long name means, when the folder holds it.
std::string aliasOf(const std::string& word) {
  const DosPath where = resolveDosPath(word);
  if (where.error != 0 || where.hostDirectory.empty()) return "";
  const std::string wanted = shortnames::upper(lastComponent(word));
  const auto* entries = listDirectory(where.hostDirectory);
  if (!entries) return "";
  for (const DirEntry& entry : *entries) {
    if (shortnames::upper(entry.hostName) != wanted) continue;
    const std::size_t cut = where.dosPath.find_last_of('\\');
    return where.dosPath.substr(0, cut + 1) + entry.dosName;
  }
  return "";
}

std::string longNameNote(const std::string& word, const fs::path& machineDir) {
  if (const std::string alias = aliasOf(word); !alias.empty())
    return "'" + word + "' is not an 8.3 name; the drive calls that file " + alias;
  return "'" + word + "' is not an 8.3 name a DOS program can open; " + machineFolderText(machineDir) +
         ", each file by its 8.3 name or the alias the drive gives a longer one";
}

// A DOS name the program cannot open as written draws a note; "" for none.
std::string dosNameNote(const std::string& word, const fs::path& machineDir) {
  const std::string name = lastComponent(word);
  if (name.empty() || shortnames::hasWildcards(name)) return "";  // a pattern names no one file
  const bool dosName = shortnames::isValid83(shortnames::upper(name)) && !shortnames::hasUtf8Characters(name);
  return dosName ? "" : longNameNote(word, machineDir);
}

}  // namespace

ProgramArguments programArguments(const std::vector<std::string>& words, const fs::path& machineDir) {
  ProgramArguments result;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    std::string given = word;
    if (word.empty()) {
      // Nothing to look at: an empty argument stays as the shell passed it.
    } else if (isPlainlyHostPath(word) || isRelativeHostPath(word)) {
      if (auto dos = hostToDosPath(hostPathOf(word))) {
        given = *dos;
        result.notes.push_back("'" + word + "' is a host path; the program is given its DOS path " + *dos);
      } else {
        result.notes.push_back(outsideMachineNote(word, machineDir));
      }
    } else if (isPxrunOption(word)) {
      result.notes.push_back("'" + word +
                             "' is given to the program as its argument: pxrun takes its own options only before "
                             "the program's name");
    } else if (word.front() != '-' && word.front() != '/') {  // not a switch
      if (std::string note = dosNameNote(word, machineDir); !note.empty()) result.notes.push_back(std::move(note));
    }
    result.commandLine += (i == 0 ? "" : " ") + given;
  }
  return result;
}

}  // namespace px::frontend
