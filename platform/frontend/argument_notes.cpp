#include "platform/frontend/argument_notes.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/shortnames.h"

#include <sstream>
#include <system_error>

namespace px::frontend {

namespace {

namespace fs = std::filesystem;

// "/tmp/x.wav", "./x.wav", "../x.wav", "~/x.wav": a name on the host. A lone "/X" is a switch.
bool isHostPath(const std::string& word) {
  if (word.starts_with("./") || word.starts_with("../") || word.starts_with("~/")) return true;
  return word.size() > 1 && word.front() == '/' && word.find('/', 1) != std::string::npos;
}

std::string lastComponent(const std::string& dosPath) {
  const std::size_t cut = dosPath.find_last_of("\\/:");
  return cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
}

std::string machineFolderText(const fs::path& machineDir) {
  return "DOS programs see only the machine folder " + machineDir.string() + " (drive C: is " +
         (machineDir / "C").string() + ")";
}

std::string hostPathNote(const std::string& word, const fs::path& machineDir) {
  std::error_code ec;
  const fs::path absolute = fs::weakly_canonical(fs::absolute(word, ec), ec);
  if (auto dos = hostToDosPath(absolute)) return "'" + word + "' is a host path; there it is " + *dos;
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

std::string joinWords(const std::vector<std::string>& words, std::size_t from, std::size_t count) {
  std::string joined = words[from];
  for (std::size_t k = 1; k < count; ++k) joined += " " + words[from + k];
  return joined;
}

// A DOS path with blanks arrives as several words: how many words from `from` on name a file
// of the machine together (the longest such run); 1 when none does.
std::size_t wordsOfNameWithBlanks(const std::vector<std::string>& words, std::size_t from) {
  if (words[from].find_first_of(":\\") == std::string::npos) return 1;
  for (std::size_t count = words.size() - from; count > 1; --count)
    if (!aliasOf(joinWords(words, from, count)).empty()) return count;
  return 1;
}

}  // namespace

std::vector<std::string> argumentNotes(const std::string& args, const fs::path& machineDir) {
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string word; in >> word;) words.push_back(word);
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (isHostPath(word)) {
      notes.push_back(hostPathNote(word, machineDir));
      continue;
    }
    if (word.front() == '-' || word.front() == '/') continue;  // a switch
    if (const std::size_t n = wordsOfNameWithBlanks(words, i); n > 1) {
      notes.push_back(longNameNote(joinWords(words, i, n), machineDir));
      i += n - 1;
      continue;
    }
    const std::string name = lastComponent(word);
    if (name.empty() || shortnames::hasWildcards(name)) continue;  // a pattern names no one file
    const bool dosName = shortnames::isValid83(shortnames::upper(name)) && !shortnames::hasUtf8Characters(name);
    if (!dosName) notes.push_back(longNameNote(word, machineDir));
  }
  return notes;
}

}  // namespace px::frontend
