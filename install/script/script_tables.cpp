/*
 * Loads install.ini's tables through a ProfileReader. Single values come from the Windows profile
 * calls: the [Product Info] disk count and CD path, and the [Settings] package section name.
 * Option and package lines are split by the field cursor. A disk line takes its name from before
 * the first comma and its fields from after the first "=". Masks come from ParseNumber, except
 * package masks, which hexMask reads as bare hex. LookupOptionPath and FindDisk then search the
 * loaded tables.
 */
#include "install/script/script_tables.h"

#include "install/profile/text_helpers.h"

#include "platform/kernel/drives.h"
#include "platform/kernel/profile.h"

#include <cctype>

namespace install::script {

namespace {

using profile::EqualNoCase;
using profile::ToUpperText;

// The room handed to NextField per field. The package limits below are passed with one added,
// since a room holds one character less than its size.
constexpr std::size_t kNameChars = 256;
constexpr std::size_t kPackageNameChars = 55;
constexpr std::size_t kVersionChars = 5;
constexpr std::size_t kDescriptionChars = 29;
// The text read when a [Default] key is missing; it parses to 0, so a filter with it applies to no
// line.
constexpr char kDefaultMask[] = "0x0000";

// Case is ignored. Any other word gives nullopt, and LoadInstallOptions then reports a script
// error.
std::optional<OptionType> optionType(std::string_view word) {
  if (EqualNoCase(word, "default")) return OptionType::Default;
  if (EqualNoCase(word, "query")) return OptionType::Query;
  if (EqualNoCase(word, "static")) return OptionType::Static;
  return std::nullopt;
}

std::string windowsString(const ScriptFile& script, const char* section, const char* key, const char* fallback) {
  // The buffer is zeroed first, and the profile call cuts longer values to fit its 256 bytes.
  char buffer[256] = {};
  GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, script.path.c_str());
  return buffer;
}

std::uint32_t hexMask(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  // The "0x" prefix is optional, and reading stops at the first non-hex character; no digits give
  // 0. Unsigned wrap keeps only the last eight hex digits.
  if (text.size() - at >= 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) at += 2;
  std::uint32_t value = 0;
  for (; at < text.size(); ++at) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
    if (c >= '0' && c <= '9') value = value * 16 + static_cast<std::uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F') value = value * 16 + static_cast<std::uint32_t>(c - 'A' + 10);
    else break;
  }
  return value;
}

std::string resolveDiskLocation(const std::string& location, std::string_view start_directory,
                                const std::string& cd_path) {
  // The location is matched exactly; the caller upper-cases it first.
  if (location == "INSTALL") return std::string(start_directory);
  if (location == "DISK") {
    // Drives 0 and 1 are A: and B:. When neither is removable, "DISK" comes back unchanged.
    if (GetDriveType(0) == DRIVE_REMOVABLE) return "a:\\";
    if (GetDriveType(1) == DRIVE_REMOVABLE) return "b:\\";
    return location;
  }
  if (location == "CDROM") {
    for (int drive = 0; drive < 26; ++drive) {
      // The first drive reporting DRIVE_REMOTE picks the letter: drive 3 gives "D:\" followed by
      // the upper-cased CD_Path.
      if (GetDriveType(drive) == DRIVE_REMOTE) {
        return std::string(1, static_cast<char>('A' + drive)) + ":\\" + ToUpperText(cd_path);
      }
    }
    return location;
  }
  return location;
}

std::uint32_t readMaskValue(ScriptFile script, std::string_view section, std::string_view key) {
  const std::string text = script.reader.ReadProfileSection(section, key, kDefaultMask, 64, script.path);
  return static_cast<std::uint32_t>(profile::ParseNumber(text, 0));
}

}  // namespace

int LoadInstallOptions(ScriptFile script, OptionTable& table) {
  // Records pushed before an error stay in the table.
  table.clear();
  const auto lines = script.reader.ReadProfileSectionLines("Install Options", script.path);
  if (lines.empty()) return kResultScriptError;
  for (const std::string& text : lines) {
    EntryLine line(text);
    // A line whose mask reads as 0 fails the whole section.
    if (line.mask == 0) return kResultScriptError;
    InstallOption option;
    option.mask = line.mask;
    // Fields are read in the order name, label, type, path.
    option.name = line.field(kNameChars);
    option.label = line.field(kNameChars);
    const auto type = optionType(line.field(kNameChars));
    if (!type) return kResultScriptError;
    option.type = *type;
    option.path = line.field(kNameChars);
    option.edit_path = option.path;
    // With 9 records held, the tenth line returns kResultCancelled without being added.
    if (table.size() + 1 == kOptionTableRecords) return kResultCancelled;  // the tenth line ends the table
    table.push_back(std::move(option));
  }
  return kResultDone;
}

std::optional<std::vector<DiskRecord>> LoadDiskTable(ScriptFile script, std::string_view start_directory) {
  const auto lines = script.reader.ReadProfileSectionLines("Disks", script.path);
  if (lines.empty()) return std::nullopt;
  // The value goes through int16. 65536 becomes 0 and values above 32767 turn negative, so no
  // record loads. A missing key gives 1.
  const int record_count = static_cast<std::int16_t>(GetPrivateProfileInt("Product Info", "Disks", 1, script.path.c_str()));
  const std::string cd_path = windowsString(script, "Product Info", "CD_Path", "");
  std::vector<DiskRecord> disks;
  for (const std::string& line : lines) {
    // Lines beyond the [Product Info] count are ignored.
    if (static_cast<int>(disks.size()) >= record_count) break;
    DiskRecord disk;
    // The name is cut at the first comma or at 19 characters, whichever comes first; with no
    // comma, min caps npos at 19.
    disk.name = line.substr(0, std::min(line.find(','), kDiskNameChars));
    // The fields begin after the line's first "="; with no "=", the cursor starts at the line end.
    profile::FieldCursor fields(std::string_view(line).substr(profile::SkipToValue(line, 0)));
    disk.label = fields.NextField(kNameChars).value_or("");
    // The location is upper-cased before it is resolved, so "cdrom" matches too.
    disk.path = resolveDiskLocation(ToUpperText(fields.NextField(kNameChars).value_or("")), start_directory, cd_path);
    disks.push_back(std::move(disk));
  }
  return disks;
}

DiskRecord* FindDisk(std::vector<DiskRecord>& disks, std::string_view disk_name) {
  const std::string wanted = ToUpperText(disk_name);
  for (DiskRecord& disk : disks) {
    // This is a substring match on upper-cased names in table order, so "Disk" finds "DISK1".
    if (ToUpperText(disk.name).find(wanted) != std::string::npos) return &disk;
  }
  return nullptr;
}

std::vector<PackageRecord> LoadPackageTable(ScriptFile script, bool windows95) {
  // A missing [Settings] key falls back to the section "Packages".
  const std::string section = windowsString(script, "Settings", windows95 ? "Windows95Packages" : "Windows31Packages",
                                            "Packages");
  std::vector<PackageRecord> packages;
  for (std::string line : script.reader.ReadProfileSectionLines(section, script.path)) {
    // At most kPackageTableRecords (20) packages are kept.
    if (packages.size() == kPackageTableRecords) break;
    const std::size_t equals = line.find('=');
    // The first "=" becomes a comma so name=mask,version,description splits like a plain list,
    // e.g. "Drivers=0x0010,1.0,Printer drivers".
    if (equals != std::string::npos) line[equals] = ',';
    profile::FieldCursor fields(line);
    PackageRecord package;
    package.name = fields.NextField(kPackageNameChars + 1).value_or("");
    package.mask = hexMask(fields.NextField(kNameChars).value_or(""));
    package.version = fields.NextField(kVersionChars + 1).value_or("");
    package.description = fields.NextField(kDescriptionChars + 1).value_or("");
    // An empty name ends the table, and later lines are not read.
    if (package.name.empty()) break;
    packages.push_back(std::move(package));
  }
  return packages;
}

std::uint32_t LanguageMask(ScriptFile script, std::string_view language_name) {
  // A missing entry reads "0x4000", the same value LineFilter starts with.
  const std::string text = script.reader.ReadProfileSection("Language", language_name, "0x4000", 64, script.path);
  return static_cast<std::uint32_t>(profile::ParseNumber(text, 0));
}

LineFilter LoadDefaultFilter(ScriptFile script, std::string_view language_name) {
  LineFilter filter;
  filter.language_mask = LanguageMask(script, language_name);
  filter.package_mask = readMaskValue(script, "Default", "Packages");
  filter.board_mask = readMaskValue(script, "Default", "Board");
  return filter;
}

std::optional<std::string> LookupOptionPath(const OptionTable& options, std::string_view name) {
  for (const InstallOption& option : options) {
    // A record with mask 0 ends the search.
    if (option.mask == 0) break;
    if (!EqualNoCase(option.name, name)) continue;
    std::string path;
    for (char c : option.path) {
      // Both single and double quotes are removed wherever they appear in the path.
      if (c != '"' && c != '\'') path += c;
    }
    return path;
  }
  return std::nullopt;
}

}  // namespace install::script
