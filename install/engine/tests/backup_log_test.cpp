// The uninstall log tarvo.log and its backup copies.
#include "install/engine/backup_log.h"
#include "install/engine/tests/engine_test_support.h"

#include "platform/core/failures.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/profile.h"

namespace install::engine {
namespace {

using namespace install::engine::testing;

class BackupLogTest : public px::testing::MachineTest {
 protected:
  std::string logValue(const char* section, const std::string& key) {
    char buffer[256] = {};
    GetPrivateProfileString(section, key.c_str(), "(none)", buffer, sizeof buffer, "C:\\TARVO\\TARVO.LOG");
    return buffer;
  }
  std::string backupBytes(const std::string& number) {
    return readText(px::resolveDosPath("C:\\TARVO\\BACKUP\\" + number + ".BAK").host);
  }

  std::vector<script::PackageRecord> packages{{"Base", 0x1, "1.0", "Base files"}, {"Extras", 0x6, "2.1", "More"}};
  BackupLog log{packages, [](std::string_view name) { return "T:" + std::string(name); }};
  const std::string file = "C:\\APP\\A.TXT";
};

TEST_F(BackupLogTest, NewReplaceAndDeleteKeepCountsAndNumbers) {
  EXPECT_EQ(log.BackupFile(file, 0x1, BackupKind::Replace), 0);
  EXPECT_EQ(logValue("Base", file), "new");
  EXPECT_EQ(logValue("Files", file), "1");
  EXPECT_EQ(logValue("Packages", "Base"), "1");
  EXPECT_EQ(logValue("Base", "Version"), "1.0");
  EXPECT_EQ(logValue("Base", "date"), "06/01/95");
  EXPECT_EQ(logValue("Base", "time").substr(0, 5), "12:00");
  EXPECT_EQ(logValue("Packages names", "Base"), "T:Base");

  const std::string other = "C:\\APP\\B.TXT";
  writeText(hostPath("C/APP/B.TXT"), "original B");
  log.BackupFile(other, 0x2, BackupKind::Replace);
  log.BackupFile(other, 0x2, BackupKind::Replace);   // saved only once
  EXPECT_EQ(logValue("Extras", other), "replace, 00000000");
  EXPECT_EQ(logValue("Backup", "00000000"), other);
  EXPECT_EQ(logValue("Backup", "nextname"), "00000001");
  EXPECT_EQ(logValue("Files", other), "1");
  EXPECT_EQ(backupBytes("00000000"), "original B");

  writeText(hostPath("C/APP/B.TXT"), "installed B");
  log.BackupFile(other, 0x2, BackupKind::Delete);    // after a replace: the count goes down
  EXPECT_EQ(logValue("Extras", other), "delete, 00000001");
  EXPECT_EQ(logValue("Backup", "00000001"), other);
  EXPECT_EQ(logValue("Backup", "nextname"), "00000002");
  EXPECT_EQ(backupBytes("00000001"), "installed B");

  writeText(hostPath("C/APP/C.TXT"), "c");
  WritePrivateProfileString("Files", "C:\\APP\\C.TXT", "2", "C:\\TARVO\\TARVO.LOG");
  log.BackupFile("C:\\APP\\C.TXT", 0x1, BackupKind::Delete);
  EXPECT_EQ(logValue("Files", "C:\\APP\\C.TXT"), "-2");
  EXPECT_EQ(static_cast<std::int16_t>(GetPrivateProfileInt("Files", "C:\\APP\\C.TXT", 0, "C:\\TARVO\\TARVO.LOG")), -2);
}

TEST_F(BackupLogTest, NumbersGoOnFromAnEarlierLog) {
  writeText(hostPath("C/TARVO/TARVO.LOG"), "[Backup]\r\nnextname=0000002a\r\n");
  writeText(hostPath("C/APP/A.TXT"), "a");
  log.BackupFile(file, 0x1, BackupKind::Replace);
  EXPECT_EQ(logValue("Base", file), "replace, 0000002a");
  EXPECT_EQ(logValue("Backup", "nextname"), "0000002b");
  EXPECT_EQ(backupBytes("0000002a"), "a");
}

TEST_F(BackupLogTest, MissingTarvoDirectoryIsMadeBeforeTheFirstBackup) {
  writeText(hostPath("C/APP/A.TXT"), "saved");
  ASSERT_FALSE(std::filesystem::exists(hostPath("C/TARVO")));
  log.BackupFile(file, 0x1, BackupKind::Replace);
  EXPECT_EQ(backupBytes("00000000"), "saved");
  EXPECT_EQ(logValue("Backup", "00000000"), file);
}

// A file that could not be saved is left where it is by the caller, so the log says nothing
// of it, for a replace as for a delete.
TEST_F(BackupLogTest, FailedBackupsAreReportedAndNeitherLoggedNorCounted) {
  writeText(hostPath("C/TARVO/BACKUP"), "a file where the directory should be");
  writeText(hostPath("C/APP/A.TXT"), "a");
  WritePrivateProfileString("Files", "C:\\APP\\D.TXT", "2", "C:\\TARVO\\TARVO.LOG");
  writeText(hostPath("C/APP/D.TXT"), "d");
  for (int replace = 0; replace < 3; ++replace) {
    EXPECT_EQ(log.BackupFile(file, 0x1, BackupKind::Replace), BackupLog::kNotLogged);
  }
  EXPECT_EQ(log.BackupFile("C:\\APP\\D.TXT", 0x1, BackupKind::Delete), BackupLog::kNotLogged);
  EXPECT_EQ(logValue("Base", file), "(none)");
  EXPECT_EQ(logValue("Backup", "00000000"), "(none)");
  EXPECT_EQ(logValue("Backup", "nextname"), "(none)");
  EXPECT_EQ(logValue("Files", file), "(none)");
  EXPECT_EQ(logValue("Base", "C:\\APP\\D.TXT"), "(none)");
  EXPECT_EQ(logValue("Files", "C:\\APP\\D.TXT"), "2");
  // A new file needs no backup and goes ahead.
  EXPECT_EQ(log.BackupFile("C:\\APP\\NEW.TXT", 0x1, BackupKind::Replace), 0);
  EXPECT_EQ(logValue("Base", "C:\\APP\\NEW.TXT"), "new");
}

// A copy that left its target alone takes back what its backup wrote: the entries, the
// [Backup] number, the counter and the .bak file; an earlier backup stays.
TEST_F(BackupLogTest, RestoringAFilesEntriesTakesBackItsBackup) {
  const struct {
    const char* counter;   // nextname before the copy; "" for none
    const char* number;    // the backup the copy makes
  } cases[] = {{"0000002b", "0000002b"}, {"", "00000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    writeText(hostPath("C/TARVO/TARVO.LOG"), std::string("[Backup]\r\n0000002a=C:\\OLD.TXT\r\n") +
                                                  (*c.counter ? "nextname=" + std::string(c.counter) + "\r\n" : ""));
    writeText(hostPath("C/TARVO/BACKUP/0000002A.BAK"), "an older backup");
    writeText(hostPath("C/APP/A.TXT"), "a");
    const BackupLog::FileEntries before = log.FileEntriesOf(file, 0x1);
    ASSERT_EQ(log.BackupFile(file, 0x1, BackupKind::Replace), 0);
    EXPECT_EQ(logValue("Base", file), "replace, " + std::string(c.number));
    EXPECT_EQ(backupBytes(c.number), "a");

    log.RestoreFileEntries(file, 0x1, before);
    EXPECT_EQ(logValue("Base", file), "(none)");
    EXPECT_EQ(logValue("Files", file), "(none)");
    EXPECT_EQ(logValue("Backup", c.number), "(none)");
    EXPECT_EQ(logValue("Backup", "nextname"), *c.counter ? c.counter : "(none)");
    EXPECT_FALSE(px::resolveDosPath("C:\\TARVO\\BACKUP\\" + std::string(c.number) + ".BAK").exists);
    EXPECT_EQ(logValue("Backup", "0000002a"), "C:\\OLD.TXT");
    EXPECT_EQ(backupBytes("0000002a"), "an older backup");
  }
}

// A backup never lands on another: the counter of an earlier log whose write was lost names a
// backup already made, and the next number's .bak lies there without its lines. The file's
// backup takes the first number free of both, and it counts only once the copy and all its
// lines are written: with the log read-only, or any one write of the backup cut in half, the
// answer is kNotLogged and the log and backups are as they were (but for the package's own
// record), so the caller leaves the user's file alone.
TEST_F(BackupLogTest, ABackupNeverLandsOnAnotherAndCountsOnlyWhenWhollyLogged) {
  const std::string earlier_log = "[Backup]\r\n00000000=C:\\OLD\\A.DLL\r\nnextname=00000000\r\n";
  const auto arrange = [&] {
    std::filesystem::remove_all(hostPath("C/TARVO"));
    writeText(hostPath("C/TARVO/TARVO.LOG"), earlier_log);
    writeText(hostPath("C/TARVO/BACKUP/00000000.BAK"), "an earlier backup");
    writeText(hostPath("C/TARVO/BACKUP/00000001.BAK"), "a backup whose lines were lost");
    writeText(hostPath("C/APP/A.TXT"), "the user's own");
  };
  const auto expect_untouched_backups = [&] {
    EXPECT_EQ(backupBytes("00000000"), "an earlier backup");
    EXPECT_EQ(backupBytes("00000001"), "a backup whose lines were lost");
    EXPECT_EQ(logValue("Backup", "00000000"), "C:\\OLD\\A.DLL");
  };
  for (const BackupKind kind : {BackupKind::Replace, BackupKind::Delete}) {
    const std::string entry = kind == BackupKind::Replace ? "replace, 00000002" : "delete, 00000002";
    arrange();
    px::failures().arm("kernel.file.write.part", px::FailureRule{});   // counts the writes
    ASSERT_EQ(log.BackupFile(file, 0x1, kind), 0);
    expect_untouched_backups();
    EXPECT_EQ(backupBytes("00000002"), "the user's own");
    EXPECT_EQ(logValue("Base", file), entry);
    EXPECT_EQ(logValue("Backup", "00000002"), file);
    EXPECT_EQ(logValue("Backup", "nextname"), "00000003");
    const std::uint64_t writes = px::failures().calls("kernel.file.write.part");

    arrange();
    ASSERT_TRUE(px::setFileReadOnly("C:\\TARVO\\TARVO.LOG", true));
    EXPECT_NE(log.BackupFile(file, 0x1, kind), 0);
    expect_untouched_backups();
    EXPECT_FALSE(px::resolveDosPath("C:\\TARVO\\BACKUP\\00000002.BAK").exists);
    EXPECT_EQ(readText(hostPath("C/TARVO/TARVO.LOG")), earlier_log);
    px::setFileReadOnly("C:\\TARVO\\TARVO.LOG", false);

    for (std::uint64_t write = 1; write <= writes; ++write) {
      SCOPED_TRACE("write " + std::to_string(write) + (kind == BackupKind::Replace ? " of a replace" : " of a delete"));
      arrange();
      px::failures().arm("kernel.file.write.part", px::FailureRule::nth(write));
      const int result = log.BackupFile(file, 0x1, kind);
      px::failures().disarm("kernel.file.write.part");
      expect_untouched_backups();
      if (result == 0) {
        EXPECT_EQ(backupBytes("00000002"), "the user's own");
        EXPECT_EQ(logValue("Base", file), entry);
        EXPECT_EQ(logValue("Backup", "00000002"), file);
        EXPECT_EQ(logValue("Backup", "nextname"), "00000003");
      } else {
        EXPECT_FALSE(px::resolveDosPath("C:\\TARVO\\BACKUP\\00000002.BAK").exists);
        EXPECT_EQ(logValue("Base", file), "(none)");
        EXPECT_EQ(logValue("Backup", "00000002"), "(none)");
        EXPECT_EQ(logValue("Backup", "nextname"), "00000000");
        EXPECT_EQ(logValue("Files", file), "(none)");
      }
    }
  }
}

TEST_F(BackupLogTest, LineOfNoPackageStillBacksUpWithoutAnEmptySection) {
  writeText(hostPath("C/APP/A.TXT"), "a");
  log.BackupFile(file, 0x100, BackupKind::Replace);
  EXPECT_EQ(backupBytes("00000000"), "a");
  EXPECT_EQ(logValue("Backup", "00000000"), file);
  EXPECT_EQ(logValue("Files", file), "1");
  EXPECT_EQ(readText(hostPath("C/TARVO/TARVO.LOG")).find("[]"), std::string::npos);
}

TEST_F(BackupLogTest, CompressedOriginalIsStoredExpanded) {
  if (!px::testing::requireTool("mscompress")) return;
  const std::string original = compressibleText(20000, 4);
  const auto work = machineDir() / "host-work";
  writeText(work / "a.txt", original);
  ASSERT_EQ(runIn(work, "mscompress a.txt"), 0);
  std::filesystem::create_directories(hostPath("C/APP"));
  std::filesystem::copy_file(work / "a.txt_", hostPath("C/APP/A.TXT"));
  log.BackupFile(file, 0x1, BackupKind::Replace);
  EXPECT_TRUE(backupBytes("00000000") == original);
}

TEST_F(BackupLogTest, IniWritesAreLoggedAgainstTheOldValue) {
  writeText(hostPath("C/WINDOWS/APP.INI"), "[Sound]\r\nVolume=5\r\nMode=Loud\r\n");
  const std::string ini = "C:\\WINDOWS\\APP.INI";
  log.LogIniWrite("Sound", "Volume", "7", ini, 0x1, IniLogKind::Write);
  log.LogIniWrite("Sound", "Mode", "LOUD", ini, 0x1, IniLogKind::Write);
  log.LogIniWrite("Sound", "Port", "220", ini, 0x1, IniLogKind::Write);
  log.LogIniWrite("Sound", "Mode", "", ini, 0x2, IniLogKind::Delete);
  log.LogIniWrite("Sound", "Gone", "", ini, 0x2, IniLogKind::Delete);
  EXPECT_EQ(logValue("Base", ini + "#Sound#Volume"), "replace, 7, 5");
  EXPECT_EQ(logValue("Base", ini + "#Sound#Mode"), "(none)");
  EXPECT_EQ(logValue("Base", ini + "#Sound#Port"), "new, 220");
  EXPECT_EQ(logValue("Extras", ini + "#Sound#Mode"), "delete, Loud");
  EXPECT_EQ(logValue("Extras", ini + "#Sound#Gone"), "(none)");

  // An empty key (a whole section) leaves the log as it was, write or delete.
  const auto log_file = px::resolveDosPath(log.logPath()).host;
  const std::string before = readText(log_file);
  log.LogIniWrite("Sound", "", "", ini, 0x1, IniLogKind::Write);
  log.LogIniWrite("Sound", "", "", ini, 0x2, IniLogKind::Delete);
  log.LogIniWrite("New", "", "x", ini, 0x2, IniLogKind::Write);
  EXPECT_EQ(readText(log_file), before);
}

}  // namespace
}  // namespace install::engine
