// [Write inifiles] and the win.ini program lists ("load entries", the section named by
// `delete load entries`, or [Auto start]).
#include "install/engine/backup_log.h"
#include "install/engine/post_copy_lines.h"
#include "install/profile/text_helpers.h"

#include "platform/kernel/drives.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <vector>

namespace install::engine {

namespace {

using namespace post_copy;
using profile::EqualNoCase;
using profile::ToUpperText;

// win.ini values are read whole, however long the list has grown.
constexpr int kListChars = 32768;

const char* orNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

std::vector<std::string> wordsOf(std::string_view list) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && (list[at] == ' ' || list[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < list.size() && list[end] != ' ' && list[end] != '\t') ++end;
    if (end > at) words.emplace_back(list.substr(at, end - at));
    at = end;
  }
  return words;
}

bool hasFolderPart(std::string_view word) { return word.find_first_of("\\:/") != std::string_view::npos; }

std::string winIniValue(const std::string& section, const std::string& key) {
  std::vector<char> buffer(kListChars, '\0');
  GetProfileString(section.c_str(), key.c_str(), "", buffer.data(), kListChars);
  return buffer.data();
}

struct AutoStartLine {
  std::string section = "Windows";
  std::string key = "run";
  std::string option;
  std::string file;
  std::string action;
};

AutoStartLine readAutoStartLine(script::EntryLine& line, bool long_form) {
  AutoStartLine entry;
  if (long_form) {
    entry.section = line.field(kFieldChars);
    entry.key = line.field(kFieldChars);
  }
  entry.option = line.field(kFieldChars);
  entry.file = line.field(kFieldChars);
  entry.action = ToUpperText(line.field(kFieldChars));
  return entry;
}

// One ini value to write: an empty value deletes the key, an empty key the whole section.
struct IniValue {
  std::string section;
  std::string key;
  std::string value;
  std::string file;
};

// Writes the value with its record made in the log first: a record that cannot be written
// stops the write, and a write that fails takes its record back, so the log names only changes
// that were made. Either failure is told, naming the ini file.
void writeRecorded(const PostCopyContext& context, const IniValue& change, std::uint32_t mask) {
  BackupLog* log = context.backup_log;
  const IniLogKind kind = change.value.empty() ? IniLogKind::Delete : IniLogKind::Write;
  const BackupLog::IniEntry before =
      log ? log->IniEntryOf(change.section, change.key, change.file, mask) : BackupLog::IniEntry{};
  if (log && log->LogIniWrite(change.section, change.key, change.value, change.file, mask, kind) != 0) {
    failLine(context, kWriteErrorLabel, change.file);
    return;
  }
  if (WritePrivateProfileString(change.section.c_str(), orNull(change.key), orNull(change.value), change.file.c_str())) {
    return;
  }
  if (log) log->RestoreIniEntry(before);
  failLine(context, kWriteErrorLabel, change.file);
}

void applyAutoStartLine(const PostCopyContext& context, const AutoStartLine& entry, std::uint32_t mask) {
  const auto directory = optionDirectory(context, entry.option);
  if (!directory) return;
  const auto full_path = pathIn(*directory, entry.file);
  if (!full_path) return;
  // A program list names a program by its full path, or by its name alone (found on the
  // search path); a path from a directory without its drive and root would be started from
  // whatever directory is current.
  if (isRelativeDirectory(*directory)) {
    failLine(context, kPathErrorLabel, *full_path);
    return;
  }
  const std::string win_ini = pathIn(px::windowsDirectory(), "win.ini").value_or("win.ini");
  const std::string current = winIniValue(entry.section, entry.key);
  if (entry.action == "DELETE") {
    const auto rest = RemoveProgramWord(current, *full_path, entry.file);
    if (rest && !WriteProfileString(entry.section.c_str(), entry.key.c_str(), rest->c_str())) {
      failLine(context, kWriteErrorLabel, win_ini);
    }
  } else if (entry.action == "SET") {
    const auto list = PrependProgramWord(current, *full_path);
    if (list) writeRecorded(context, {entry.section, entry.key, *list, win_ini}, mask);
  }
}

}  // namespace

std::optional<std::string> RemoveProgramWord(std::string_view list, std::string_view full_path, std::string_view file) {
  const std::vector<std::string> words = wordsOf(ToUpperText(list));
  const std::string path = ToUpperText(full_path);
  const std::string name = ToUpperText(file);
  // The full path first; a bare file name only when no word is the full path, so that another
  // program's entry of the same name (C:\OTHER\MIXER.EXE) stays.
  auto found = std::find(words.begin(), words.end(), path);
  if (found == words.end()) {
    found = std::find_if(words.begin(), words.end(),
                         [&name](const std::string& word) { return !hasFolderPart(word) && word == name; });
  }
  if (found == words.end()) return std::nullopt;
  std::string rest;
  for (auto word = words.begin(); word != words.end(); ++word) {
    if (word == found) continue;
    if (!rest.empty()) rest += ' ';
    rest += *word;
  }
  return rest;
}

std::optional<std::string> PrependProgramWord(std::string_view list, std::string_view full_path) {
  for (const std::string& word : wordsOf(list)) {
    if (EqualNoCase(word, full_path)) return std::nullopt;
  }
  return std::string(full_path) + " " + std::string(list);
}

int WriteIniFiles(const PostCopyContext& context) {
  return forEachApplyingLine(context, "Write inifiles", [&context](script::EntryLine& line) {
    const std::string section = expanded(context, line.field(kFieldChars));
    const std::string key = expanded(context, line.field(kFieldChars));
    const std::string value = expanded(context, line.field(kFieldChars));
    const auto directory = optionDirectory(context, line.field(kFieldChars));
    const std::string file = line.field(kFieldChars);
    const auto ini_file = pathIn(directory.value_or(""), file);
    if (!ini_file) return;
    // The profile functions keep a name alone in the Windows directory; any other path that is
    // not full would be written relative to the current directory.
    if (!isFullPath(*ini_file) && hasFolderPart(*ini_file)) {
      failLine(context, kPathErrorLabel, *ini_file);
      return;
    }
    writeRecorded(context, {section, key, value, *ini_file}, line.mask);
  }) ? 1 : 0;
}

int ApplyAutoStart(const PostCopyContext& context, std::string_view section_name) {
  const std::string section(section_name);
  if (!sectionHasKeys(context, section.c_str())) return 0;
  const auto carry_out = [&context](bool long_form) {
    return [&context, long_form](script::EntryLine& line) {
      applyAutoStartLine(context, readAutoStartLine(line, long_form), line.mask);
    };
  };
  if (forEachApplyingLine(context, section, carry_out(true))) return 1;
  return forEachApplyingLine(context, "Auto start", carry_out(false)) ? 1 : 0;
}

}  // namespace install::engine
