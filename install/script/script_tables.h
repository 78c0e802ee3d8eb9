// The install.ini script's tables: install options (target directories), disks and
// packages, the three-mask line filter, the entry-line layout and the result codes every
// install step shares.
#pragma once

#include "install/profile/field_cursor.h"
#include "install/profile/profile_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install::script {

// Result codes of the install steps.
inline constexpr int kResultDone = 0;
inline constexpr int kResultArchiveErrors = 1;
inline constexpr int kResultCancelled = 2;        // disk prompt or archive; table full; nothing to do
inline constexpr int kResultSourceMissing = 10;
inline constexpr int kResultTargetFailed = 11;    // a target file or directory can't be made
inline constexpr int kResultWriteFailed = 13;
inline constexpr int kResultScriptError = 20;
inline constexpr int kResultUserCancelled = 30;

enum class OptionType : std::uint16_t { Default = 1, Query = 2, Static = 3 };

struct InstallOption {
  std::uint32_t mask = 0;
  std::string name;
  std::string label;
  OptionType type = OptionType::Default;
  std::string path;        // upper-cased once the directory keywords are resolved
  std::string edit_path;   // the copy the options dialog edits
};

inline constexpr std::size_t kOptionTableRecords = 10;
// The usable records (the table's terminating record is not kept).
using OptionTable = std::vector<InstallOption>;

// A disk name, in [Disks], [Archive], [Extern] and [Product Info], is cut at 19 characters.
inline constexpr std::size_t kDiskNameChars = 19;

struct DiskRecord {
  std::string name;    // the line up to its first comma, at most kDiskNameChars
  std::string label;   // "\n" (backslash, n) breaks lines in the disk prompt
  std::string path;
};

struct PackageRecord {
  std::string name;          // at most 55 characters
  std::uint32_t mask = 0;
  std::string version;       // at most 5
  std::string description;   // at most 29
};

inline constexpr std::size_t kPackageTableRecords = 20;

// A line applies when its mask shares a bit with each of the three masks.
struct LineFilter {
  std::uint32_t language_mask = 0x4000;
  std::uint32_t package_mask = 0;
  std::uint32_t board_mask = 0;
  bool applies(std::uint32_t line_mask) const {
    return (line_mask & language_mask) != 0 && (line_mask & package_mask) != 0 && (line_mask & board_mask) != 0;
  }
};

struct ScriptFile {
  profile::ProfileReader& reader;
  std::string path;   // DOS path of install.ini
};

// 0, 2 when the tenth line was dropped, 20 when the section can't be read or a line has no
// mask or an unknown type.
int LoadInstallOptions(ScriptFile script, OptionTable& table);
// Nothing when [Disks] can't be read. Locations INSTALL, DISK and CDROM are resolved.
std::optional<std::vector<DiskRecord>> LoadDiskTable(ScriptFile script, std::string_view start_directory);
// The first record whose name contains `disk_name` (ignoring case).
DiskRecord* FindDisk(std::vector<DiskRecord>& disks, std::string_view disk_name);
std::vector<PackageRecord> LoadPackageTable(ScriptFile script, bool windows95);
// The package mask of [Default] Packages and the board mask of [Default] Board.
LineFilter LoadDefaultFilter(ScriptFile script, std::string_view language_name);
// [Language] <name>, default 0x4000.
std::uint32_t LanguageMask(ScriptFile script, std::string_view language_name);

// The mask at the start of an entry line and a cursor on the fields after it.
struct EntryLine {
  explicit EntryLine(std::string_view line) : fields(line), mask(static_cast<std::uint32_t>(fields.ParseNumber(0))) {}
  std::string field(std::size_t size_chars = 256) { return fields.NextField(size_chars).value_or(""); }
  profile::FieldCursor fields;
  std::uint32_t mask;
};

// The path of the first option named `name` (ignoring case), without quote characters.
std::optional<std::string> LookupOptionPath(const OptionTable& options, std::string_view name);

inline constexpr std::size_t kExpandedTextChars = 255;
// $PATH.<option>$, $LANGUAGE$, $BOARD1$/$BOARD2$ (nothing), $COMMA$ and $EQUAL$. Text after a
// variable is upper-cased; an unknown variable (or a missing closing "$" or option) stops the
// expansion and leaves the text as it was before that variable. Inserted values are not
// scanned again; the result is cut at 255 characters.
std::string ExpandVariables(std::string_view text, const OptionTable& options, std::string_view language_name);

}  // namespace install::script
