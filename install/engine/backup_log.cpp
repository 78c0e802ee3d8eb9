/*
 * Keeps the uninstall log as an ini file, read and written through the profile functions, with
 * [Packages], [Packages names], one section per package, [Files] and [Backup], plus numbered .bak
 * copies in the backup directory. BackupFile and LogIniWrite record a change before the caller
 * makes it. FileEntriesOf and IniEntryOf snapshot the entries beforehand, and RestoreFileEntries
 * and RestoreIniEntry write that snapshot back when the change then fails. Backup numbers are hex
 * and come from the [Backup] nextname counter; each saved copy gets a [Backup] line naming the
 * original path. The package list is held by reference and must outlive the log.
 */
#include "install/engine/backup_log.h"

#include "install/engine/directories.h"
#include "install/engine/lz_copy.h"
#include "install/profile/text_helpers.h"

#include "platform/core/clock.h"
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/profile.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace install::engine {

namespace {

// Values read from the log or an ini file are cut to 255 characters.
constexpr std::size_t kValueChars = 256;
// A log entry that holds a whole win.ini program list before and after.
constexpr std::size_t kLogEntryChars = 32768;
constexpr char kNextName[] = "nextname";
// Parses to 0 through strtoul's base 16, which accepts the 0x prefix.
constexpr char kFirstNextName[] = "0x00000000";

std::uint32_t backupNumber(const std::string& text) {
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

std::string hexNumber(std::uint32_t number) {
  char text[16];
  // At least eight hex digits, zero-padded: 26 gives "0000001a".
  std::snprintf(text, sizeof text, "%.8lx", static_cast<unsigned long>(number));
  return text;
}

std::string twoDigitFields(int a, int b, int c, char separator) {
  char text[16];
  // Each field keeps its last two digits: hour 9, minute 5, second 30 with ':' give "09:05:30".
  std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", a % 100, separator, b % 100, separator, c % 100);
  return text;
}

std::tm wallTime() {
  const std::time_t now = px::clock().wallTime();
  std::tm parts{};
  // gmtime_r gives UTC, so the date and time written to the log are UTC.
  gmtime_r(&now, &parts);
  return parts;
}

bool fileExists(std::string_view path) {
  const px::DosPath resolved = px::resolveDosPath(path);
  // False on a resolve error, a missing path or a directory.
  return resolved.error == 0 && resolved.exists && !resolved.isDirectory;
}

}  // namespace

BackupLog::BackupLog(const std::vector<script::PackageRecord>& packages,
                     std::function<std::string(std::string_view)> translate)
    : packages_(packages), translate_(std::move(translate)) {
  // Until SetBackupLogPaths is called again, the log and backups sit under C:\TARVO.
  SetBackupLogPaths("C:\\TARVO");
}

void BackupLog::SetBackupLogPaths(std::string_view directory) {
  // A JoinPath failure leaves the path empty; the trailing separator on the backup directory is
  // what backupFilePath appends to and writePackageRecord strips.
  backup_directory_ = profile::JoinPath(directory, "backup", "").value_or("");
  log_path_ = profile::JoinPath(directory, "", "tarvo.log").value_or("");
}

std::string BackupLog::read(std::string_view section, std::string_view key, std::string_view fallback) const {
  char buffer[kValueChars] = {};
  GetPrivateProfileString(std::string(section).c_str(), std::string(key).c_str(), std::string(fallback).c_str(), buffer,
                          sizeof buffer, log_path_.c_str());
  return buffer;
}

int BackupLog::readInt(std::string_view section, std::string_view key, int fallback) const {
  // The value is read as a signed 16-bit number, so 40000 comes back as -25536.
  return static_cast<std::int16_t>(
      GetPrivateProfileInt(std::string(section).c_str(), std::string(key).c_str(), fallback, log_path_.c_str()));
}

// False when the log could not be written; a line of a section with no name is never written
// and counts as done.
bool BackupLog::write(std::string_view section, std::string_view key, const std::string& value) {
  if (section.empty()) return true;
  return WritePrivateProfileString(std::string(section).c_str(), std::string(key).c_str(), value.c_str(),
                                   log_path_.c_str()) != FALSE;
}

bool BackupLog::writeOrErase(std::string_view section, std::string_view key, const std::string& value) {
  if (section.empty()) return true;
  // An empty value hands a null string to WritePrivateProfileString, which erases the key instead
  // of writing an empty one.
  return WritePrivateProfileString(std::string(section).c_str(), std::string(key).c_str(),
                                   value.empty() ? nullptr : value.c_str(), log_path_.c_str()) != FALSE;
}

const script::PackageRecord* BackupLog::packageFor(std::uint32_t line_mask) const {
  for (const script::PackageRecord& package : packages_) {
    // The first package in list order whose mask shares any bit with the line's mask wins.
    if ((package.mask & line_mask) != 0) return &package;
  }
  return nullptr;
}

bool BackupLog::writePackageRecord(const script::PackageRecord* package) {
  // The log lives beside the backup directory; both are made before anything is written.
  MakeDirectoryPath(std::string_view(backup_directory_).substr(0, backup_directory_.size() - 1));
  // With no package, or an unnamed one, nothing is recorded, and the record counts as written.
  if (!package || package->name.empty()) return true;
  // [Packages] gets its line only once, while Version, date, time and the translated name are
  // rewritten on every call.
  if (readInt("Packages", package->name, 0) == 0 && !write("Packages", package->name, "1")) return false;
  const std::tm now = wallTime();
  return write(package->name, "Version", package->version) &&
         write(package->name, "date", twoDigitFields(now.tm_mon + 1, now.tm_mday, now.tm_year, '/')) &&
         write(package->name, "time", twoDigitFields(now.tm_hour, now.tm_min, now.tm_sec, ':')) &&
         write("Packages names", package->name, translate_ ? translate_(package->name) : package->name);
}

bool BackupLog::writeEntry(const script::PackageRecord* package, std::string_view key, const std::string& value) {
  // With no package there is nowhere to write, so nothing is written and the call counts as done.
  return !package || write(package->name, key, value);
}

std::string BackupLog::backupFilePath(std::uint32_t number) const {
  return backup_directory_ + hexNumber(number) + ".bak";
}

// From `nextname` on, the first number whose .bak file is not there and that the log does not
// give to a file already.
std::uint32_t BackupLog::freeBackupNumber() const {
  std::uint32_t number = backupNumber(read("Backup", kNextName, kFirstNextName));
  while (px::resolveDosPath(backupFilePath(number)).exists || !read("Backup", hexNumber(number), "").empty()) ++number;
  return number;
}

int BackupLog::BackupFile(std::string_view path, std::uint32_t line_mask, BackupKind kind) {
  const script::PackageRecord* package = packageFor(line_mask);
  // The snapshot is taken after the package record, so putBack never undoes the package lines.
  if (!writePackageRecord(package)) return kNotLogged;
  const FileEntries before = FileEntriesOf(path, line_mask);
  // A file that is not there and is not being deleted needs no copy; it is logged as "new" with a
  // count of 1.
  if (!fileExists(path) && kind != BackupKind::Delete) {
    if (writeEntry(package, path, "new") && write("Files", path, "1")) return 0;
    putBack(path, line_mask, before);
    return kNotLogged;
  }
  int count = readInt("Files", path, 0);
  const std::string logged = package ? read(package->name, path, "") : std::string();
  // An entry longer than two characters means this package already recorded the file. A Replace
  // then keeps the first copy. Otherwise the count drops by one unless the entry records a
  // deletion, so [Files] 2 with "replace, 00000004" and a Delete later writes "-1".
  if (logged.size() > 2) {
    if (kind == BackupKind::Replace) return 0;
    if (profile::ToUpperText(logged).find("DELETE") == std::string::npos) --count;
  }
  // The file goes ahead only once its copy and every line that names the copy are written.
  const std::uint32_t number = freeBackupNumber();
  // The copy is made before any [Backup] line, so a failed copy leaves no line naming it.
  if (!LzCopyFile(path, backupFilePath(number), ExistingTarget::Keep)) return kNotLogged;
  if (logBackup(path, package, kind, count, number)) return 0;
  // A logging failure takes back the file's entries and removes the copy just made.
  putBack(path, line_mask, before);
  dropBackup(number);
  return kNotLogged;
}

// The lines of a backup just saved as `number`: its [Backup] line and the counter first, then
// the file's own entries.
bool BackupLog::logBackup(std::string_view path, const script::PackageRecord* package, BackupKind kind, int count,
                          std::uint32_t number) {
  const std::string name = hexNumber(number);
  // The [Backup] line and the advanced counter go first, so RestoreFileEntries can find this copy
  // through nextname.
  if (!write("Backup", name, std::string(path)) || !write("Backup", kNextName, hexNumber(number + 1))) return false;
  if (kind == BackupKind::Delete) {
    // A deletion stores the negated count, and none when it is 0; a replacement stores count + 1,
    // so a first replace writes "1".
    return writeEntry(package, path, "delete, " + name) && (count == 0 || write("Files", path, "-" + std::to_string(count)));
  }
  return writeEntry(package, path, "replace, " + name) && write("Files", path, std::to_string(count + 1));
}

BackupLog::FileEntries BackupLog::FileEntriesOf(std::string_view path, std::uint32_t line_mask) const {
  const script::PackageRecord* package = packageFor(line_mask);
  // Missing keys come back empty, which putBack then turns into erasing them.
  return {read("Files", path, ""), package ? read(package->name, path, "") : std::string(), read("Backup", kNextName, "")};
}

void BackupLog::RestoreFileEntries(std::string_view path, std::uint32_t line_mask, const FileEntries& before) {
  const std::string next_name = read("Backup", kNextName, "");
  if (next_name != before.next_name && !next_name.empty()) {
    // The backup made since then is the one the counter stands after.
    const std::uint32_t number = backupNumber(next_name) - 1;
    if (profile::EqualNoCase(read("Backup", hexNumber(number), ""), path)) dropBackup(number);
  }
  putBack(path, line_mask, before);
}

void BackupLog::putBack(std::string_view path, std::uint32_t line_mask, const FileEntries& before) {
  // Each empty snapshot value erases its key, so entries that did not exist before vanish again.
  writeOrErase("Files", path, before.files);
  if (const script::PackageRecord* package = packageFor(line_mask)) writeOrErase(package->name, path, before.entry);
  writeOrErase("Backup", kNextName, before.next_name);
}

void BackupLog::dropBackup(std::uint32_t number) {
  writeOrErase("Backup", hexNumber(number), "");
  // Both results are ignored; the [Backup] line goes first, then the file.
  px::dos::remove(backupFilePath(number).c_str());
}

int BackupLog::LogIniWrite(std::string_view section, std::string_view key, std::string_view value,
                           std::string_view ini_file, std::uint32_t line_mask, IniLogKind kind) {
  // An empty key stands for a whole section; such a write is not recorded at all.
  if (key.empty()) return 0;
  const script::PackageRecord* package = packageFor(line_mask);
  if (!writePackageRecord(package)) return kNotLogged;
  // Log keys read "file#section#key"; a later call for the same value overwrites the earlier
  // record.
  const std::string log_key = std::string(ini_file) + "#" + std::string(section) + "#" + std::string(key);
  char old_value[kValueChars] = {};
  // The old value is read from the ini file itself, so an existing empty value looks the same as
  // none.
  const int old_chars = GetPrivateProfileString(std::string(section).c_str(), std::string(key).c_str(), "", old_value,
                                                sizeof old_value, std::string(ini_file).c_str());
  bool written = true;
  // An existing value is logged on delete, or on a write whose value differs ignoring case, as
  // "replace, new, old"; an equal value is not logged. A missing value is logged only on a write,
  // and deleting it logs nothing.
  if (old_chars > 0) {
    if (kind == IniLogKind::Delete) {
      written = writeEntry(package, log_key, "delete, " + std::string(old_value));
    } else if (!profile::EqualNoCase(value, old_value)) {
      written = writeEntry(package, log_key, "replace, " + std::string(value) + ", " + old_value);
    }
  } else if (kind == IniLogKind::Write) {
    written = writeEntry(package, log_key, "new, " + std::string(value));
  }
  return written ? 0 : kNotLogged;
}

BackupLog::IniEntry BackupLog::IniEntryOf(std::string_view section, std::string_view key, std::string_view ini_file,
                                          std::uint32_t line_mask) const {
  const script::PackageRecord* package = packageFor(line_mask);
  // The empty entry has no package, so RestoreIniEntry then writes nothing, since write and
  // writeOrErase skip a section with no name.
  if (!package || key.empty()) return {};
  IniEntry entry{package->name, std::string(ini_file) + "#" + std::string(section) + "#" + std::string(key), ""};
  // This buffer is large enough for a record of a whole program list.
  std::vector<char> value(kLogEntryChars, '\0');
  GetPrivateProfileString(entry.package.c_str(), entry.key.c_str(), "", value.data(), static_cast<int>(value.size()),
                          log_path_.c_str());
  entry.value = value.data();
  return entry;
}

void BackupLog::RestoreIniEntry(const IniEntry& before) { writeOrErase(before.package, before.key, before.value); }

}  // namespace install::engine
