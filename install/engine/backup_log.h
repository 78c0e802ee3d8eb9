// BackupLog: the uninstall log tarvo.log and the backup copies beside it. Files the
// installer creates, replaces or deletes and every ini value it writes or deletes are
// recorded per package, with a saved copy of each replaced or deleted file, so that an
// uninstaller can undo the installation. Kept through the Windows profile functions.
#pragma once

#include "install/script/script_tables.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace install::engine {

enum class BackupKind { Replace = 1, Delete = 2 };
enum class IniLogKind { Write = 1, Delete = 2 };

class BackupLog {
 public:
  // `translate` gives a package name in the chosen language ([Packages names]).
  BackupLog(const std::vector<script::PackageRecord>& packages, std::function<std::string(std::string_view)> translate);

  // "C:\TARVO": the backup directory "C:\TARVO\backup\" and the log "C:\TARVO\tarvo.log".
  void SetBackupLogPaths(std::string_view directory);
  // What BackupFile and LogIniWrite answer when a backup copy or a log line could not be
  // written: the log and the backup directory are as they were, and the caller leaves the file
  // or value as it is.
  static constexpr int kNotLogged = -1;
  // Before a file is copied or extracted over (Replace) or deleted (Delete): 0 when the file
  // may go ahead (saved and logged now, saved before, or new and logged so), else kNotLogged.
  // A backup takes the first number from `nextname` on that neither names a file in the backup
  // directory nor has a [Backup] line, so no backup ever replaces another.
  int BackupFile(std::string_view path, std::uint32_t line_mask, BackupKind kind);
  // What the log says of one installed file: its [Files] count and its package's entry (empty
  // when the key is not there), and the backup counter `nextname` as it stood.
  struct FileEntries {
    std::string files;
    std::string entry;
    std::string next_name;
  };
  FileEntries FileEntriesOf(std::string_view path, std::uint32_t line_mask) const;
  // Puts a file's entries back as they were, for a file whose copy or deletion left it as it
  // was: the backup made since then (the one just before the counter) loses its [Backup] entry
  // and its .bak file, and `nextname` goes back.
  void RestoreFileEntries(std::string_view path, std::uint32_t line_mask, const FileEntries& before);
  // Before an ini value is written or deleted: 0, or kNotLogged when its record could not be
  // written.
  int LogIniWrite(std::string_view section, std::string_view key, std::string_view value, std::string_view ini_file,
                  std::uint32_t line_mask, IniLogKind kind);
  // The record LogIniWrite keeps for one ini value, as it stands (an empty text when there is
  // none), and putting it back, for a write that could not be made after it was logged.
  struct IniEntry {
    std::string package;
    std::string key;
    std::string value;
  };
  IniEntry IniEntryOf(std::string_view section, std::string_view key, std::string_view ini_file,
                      std::uint32_t line_mask) const;
  void RestoreIniEntry(const IniEntry& before);

  const std::string& logPath() const { return log_path_; }
  const std::string& backupDirectory() const { return backup_directory_; }

 private:
  const script::PackageRecord* packageFor(std::uint32_t line_mask) const;
  bool writePackageRecord(const script::PackageRecord* package);
  bool writeEntry(const script::PackageRecord* package, std::string_view key, const std::string& value);
  std::string read(std::string_view section, std::string_view key, std::string_view fallback) const;
  int readInt(std::string_view section, std::string_view key, int fallback) const;
  bool write(std::string_view section, std::string_view key, const std::string& value);
  bool writeOrErase(std::string_view section, std::string_view key, const std::string& value);
  bool logBackup(std::string_view path, const script::PackageRecord* package, BackupKind kind, int count,
                 std::uint32_t number);
  std::uint32_t freeBackupNumber() const;
  std::string backupFilePath(std::uint32_t number) const;
  void dropBackup(std::uint32_t number);
  void putBack(std::string_view path, std::uint32_t line_mask, const FileEntries& before);

  const std::vector<script::PackageRecord>& packages_;
  std::function<std::string(std::string_view)> translate_;
  std::string backup_directory_;
  std::string log_path_;
};

}  // namespace install::engine
