// ArjExtractor: reads an ARJ archive and writes, tests or lists its members. It shows
// nothing and never ends the program: every problem is counted, and the count decides the
// result. The copy engine calls ExtractArchive; ArjMain carries out the E, X, T and L
// commands of a command record.
#pragma once

#include "install/arj/archive_io.h"
#include "install/arj/header.h"
#include "install/arj/member_directory.h"
#include "install/arj/progress.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install::arj {

// The command record handed to ArjMain: a program-name text (not used), the command letter,
// the archive name and the file pattern.
struct InstallCommand {
  std::vector<std::string> texts;
};

enum class ArjCommand : char {
  Extract = 'E',            // write each matching member to the output path
  ExtractWithPaths = 'X',   // the same here: the output path names the target
  Test = 'T',               // decode and check without writing
  List = 'L',               // only run through the headers
};

// ExtractArchive results.
inline constexpr int kArjOk = 0;
inline constexpr int kArjFailed = 1;
inline constexpr int kArjCancelled = 2;
inline constexpr int kArjArchiveMissing = 10;

// Member refusals (counted as errors, the data skipped).
inline constexpr BYTE kMaxVersionToExtract = 3;
inline constexpr BYTE kMaxMethod = 4;
inline constexpr BYTE kFastestMethod = 4;
inline constexpr BYTE kArchiverVersionWithoutFastest = 1;

// Upper case, trailing blanks removed, at most 511 characters; a trailing "." is removed,
// otherwise ".arj" is appended unless the name contains ".ARJ".
std::string normaliseArchiveName(std::string_view name);

class ArjExtractor {
 public:
  // With `directories`, the member headers of an archive the file layer can identify are read
  // once and kept there for later calls while the archive is unchanged.
  ArjExtractor(ArchiveFiles& files, CopyProgress& progress, MemberDirectories* directories = nullptr);

  // Extracts `member_name` of the archive to `target_path`: 10 when the archive does not
  // exist, 2 when a cancel was requested, 0 when no error was counted, 1 otherwise.
  int ExtractArchive(std::string_view archive_path, std::string_view member_name, std::string_view target_path);
  // 0 when no error was counted, else 1.
  int ArjMain(int argument_count, const InstallCommand& command);

  void setOutputPath(std::string path) { output_path_ = std::move(path); }
  int errorCount() const { return error_count_; }
  bool cancelRequested() const { return cancel_flag_ == kProgressCancel; }
  // The member headers the last L command went through.
  const std::vector<ArjHeader>& listing() const { return listing_; }

 private:
  void processArchive(const std::string& archive_name, ArjCommand command, std::optional<std::string> pattern);
  void walkMembers(ArchiveInput& input, ArjCommand command, const std::optional<std::string>& pattern,
                   const std::string& identity);
  void walkKeptMembers(ArchiveInput* input, const MemberDirectory& directory, ArjCommand command,
                       const std::optional<std::string>& pattern);
  // One member met by a walk: carried out when its name matches the pattern; true when it counted.
  bool visit(ArchiveInput& input, const ArjHeader& header, ArjCommand command, const std::optional<std::string>& pattern);
  bool carryOut(ArchiveInput& input, const ArjHeader& header, ArjCommand command);
  bool decodeMember(ArchiveInput& input, const ArjHeader& header, MemberOutput* output);
  void countError() { ++error_count_; }

  ArchiveFiles& files_;
  CopyProgress& progress_;
  MemberDirectories* directories_;
  ProgressTicker ticker_;
  std::string output_path_;
  int error_count_ = 0;
  int cancel_flag_ = 0;
  std::vector<ArjHeader> listing_;
};

// True when the member must not be extracted or tested: a minimum version above 3, the
// encrypted flag, a method outside 0 to 4 (or 4 from archiver version 1), a file type other
// than binary or text.
bool refusesMember(const ArjHeader& header);

}  // namespace install::arj
