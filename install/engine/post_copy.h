// The post-copy steps: after the files are in place the script's sections configure the
// system: ini entries ([Write inifiles]), the program lists of win.ini ("load entries" and
// the section named by `delete load entries`, or [Auto start]), lines put into text files
// ([Write Strings]), deletions ([Delete files], twice), Program Manager groups ([Program
// Groups]) and the programs started at the end ([Run]). Each step reads its section as a line
// list, carries out the lines whose mask passes the filter and stops at a line without a
// mask. Every file it rewrites is written to a temporary file and renamed over the old one.
#pragma once

#include "install/script/script_tables.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace install::engine {

class BackupLog;

struct PostCopyContext {
  script::ScriptFile script;
  script::LineFilter filter;
  const script::OptionTable& options;
  std::string language_name;
  BackupLog* backup_log = nullptr;   // set when the script turns backups on
  // The copy step's failure question (label and upper-cased path; true ends the steps), asked
  // for a change that could not be made or recorded: a file whose backup could not be made, an
  // ini value, a text file, a program group or a log line that could not be written.
  std::function<bool(const std::string& label, const std::string& path)> failure_question;
  // Set when a failure ends the steps (Yes to the question, or no question to ask): the lines
  // and steps after it are not carried out, and the installation ends as failed.
  mutable bool stopped = false;
};

// 1, or 0 when the section can't be read.
int WriteIniFiles(const PostCopyContext& context);
// 1 when a section was processed, else 0.
int ApplyAutoStart(const PostCopyContext& context, std::string_view section_name);
// 1 (also when the section has no keys), 0 when the section can't be read.
int WriteStrings(const PostCopyContext& context);
// 1, 0 when the section can't be read.
int DeleteFiles(const PostCopyContext& context);
int DeleteWindowsFiles(const PostCopyContext& context);
int RunPrograms(const PostCopyContext& context);

// A win.ini program list with the program taken out: the first blank-separated word that is
// the full path is removed (ignoring case), or, only when no word is, the first word without
// a folder part that is the file; the other words stay (another program's C:\OTHER\MIXER.EXE
// too), joined by single blanks, and the whole list is upper-cased. Nothing when no word
// matches.
std::optional<std::string> RemoveProgramWord(std::string_view list, std::string_view full_path, std::string_view file);
// The list with the path put in front ("path list"); nothing when it already holds the path.
std::optional<std::string> PrependProgramWord(std::string_view list, std::string_view full_path);

// The text of a file with one line put in: see WriteStrings. `section` empty or "NULL"
// searches the whole text; otherwise the search runs inside the section, which is made when
// the text has none.
std::string InsertStringLine(std::string_view text, std::string_view section, std::string_view search,
                             std::string_view new_line);

}  // namespace install::engine
