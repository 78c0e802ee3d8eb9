// The post-copy steps on a machine: ini entries read back with crudini, the win.ini program
// lists, lines put into text files, deletions with backups and the programs started last.
#include "install/engine/backup_log.h"
#include "install/engine/post_copy.h"
#include "install/engine/tests/engine_test_support.h"
#include "install/testmodules/test_modules.h"

#include "platform/core/failures.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace install::engine {
namespace {

using namespace install::engine::testing;
using namespace install::script;

constexpr char kScriptPath[] = "A:\\INSTALL.INI";

// crudini's answer for one key of a host file ("" when it fails).
std::string crudiniGet(const std::filesystem::path& file, const std::string& section, const std::string& key) {
  const std::string command = "crudini --get '" + file.string() + "' '" + section + "' '" + key + "' 2>/dev/null";
  // Using pclose as the deleter closes the pipe on every return. A failed popen leaves the pointer
  // null, so the loop reads nothing and the result is "".
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 256> buffer{};
  while (pipe && std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) out += buffer.data();
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// script() writes an INSTALL.INI on A: with options main (C:\APP) and sys (C:\WINDOWS\SYSTEM)
// ahead of the given sections, then loads the option table. Tests that change options[0].path must
// do so after calling it.
class PostCopyTest : public EngineTest {
 protected:
  void script(const std::string& sections) {
    // main is listed first, so options[0] is the main option that tests later point elsewhere.
    writeText(hostPath("A/INSTALL.INI"),
              "[Install Options]\r\n0xFFFF=main,Main,default,C:\\APP\r\n0xFFFF=sys,System,default,C:\\WINDOWS\\SYSTEM\r\n" +
                  sections);
    reader.invalidate();
    ASSERT_EQ(LoadInstallOptions({reader, kScriptPath}, options), kResultDone);
    // C:\APP is created here so that its steps have a folder, even when a test writes nothing into
    // it.
    std::filesystem::create_directories(hostPath("C/APP"));
  }
  PostCopyContext context() {
    // The context carries the script, filter {0x1,0x1,0x1}, the option table, "Deutsch" for
    // $LANGUAGE$, the backup log (null unless a test sets one), and a failure question. The
    // question records "label path" and answers with end_step_on_failure; the default false goes
    // on with the next line.
    return {{reader, kScriptPath}, {0x1, 0x1, 0x1}, options, "Deutsch", backup_log,
            [this](const std::string& label, const std::string& path) {
              failures.push_back(label + " " + path);
              return end_step_on_failure;
            }};
  }
  std::string hostText(const std::string& dos_path) { return readText(px::resolveDosPath(dos_path).host); }
  bool exists(const std::string& dos_path) { return px::resolveDosPath(dos_path).exists; }
  std::string winIni(const char* section, const char* key) {
    char buffer[1024] = {};
    // Reads win.ini through the profile calls and gives "(none)" for an absent key.
    GetProfileString(section, key, "(none)", buffer, sizeof buffer);
    return buffer;
  }

  OptionTable options;
  // This one package is what each test's BackupLog is built with.
  std::vector<PackageRecord> packages{{"Base", 0x1, "1.0", "Base files"}};
  BackupLog* backup_log = nullptr;
  std::vector<std::string> failures;
  bool end_step_on_failure = false;
};

TEST_F(PostCopyTest, IniEntriesAreWrittenDeletedAndReadBackByCrudini) {
  if (!px::testing::requireTool("crudini")) return;
  writeText(hostPath("C/APP/APP.INI"), "[Old]\r\nGone=1\r\n[Keep]\r\nDrop=x\r\nStay=y\r\n");
  // A line with an empty value deletes its key, and a line with an empty key deletes the whole
  // section. The line under key 2 is outside filter mask 0x1, so nothing of it is written.
  script(
      "[Write inifiles]\r\n"
      "1=Paths,Home,$PATH.main$\\bin,main,app.ini\r\n"
      "1=Lang,Name,$LANGUAGE$,main,app.ini\r\n"
      "1=Keep,Drop,,main,app.ini\r\n"
      "1=Old,,,main,app.ini\r\n"
      "2=Paths,NotMine,x,main,app.ini\r\n");
  // The step gives 1 when its section exists and 0 when it is absent, as the last check shows.
  EXPECT_EQ(WriteIniFiles(context()), 1);
  const auto ini = px::resolveDosPath("C:\\APP\\APP.INI").host;
  // $PATH.main$ expands to C:\APP and the value comes out upper-cased: "$PATH.main$\bin" becomes
  // "C:\APP\BIN".
  EXPECT_EQ(crudiniGet(ini, "Paths", "Home"), "C:\\APP\\BIN");
  EXPECT_EQ(crudiniGet(ini, "Lang", "Name"), "Deutsch");
  EXPECT_EQ(crudiniGet(ini, "Keep", "Stay"), "y");
  EXPECT_EQ(crudiniGet(ini, "Keep", "Drop"), "");
  EXPECT_EQ(crudiniGet(ini, "Old", "Gone"), "");
  EXPECT_EQ(hostText("C:\\APP\\APP.INI").find("[Old]"), std::string::npos);
  EXPECT_EQ(crudiniGet(ini, "Paths", "NotMine"), "");
  // The ini file is rewritten without leaving a temporary file in its folder.
  EXPECT_TRUE(temporaryFilesIn(hostPath("C/APP")).empty());
  script("");
  EXPECT_EQ(WriteIniFiles(context()), 0);   // no section
}

// RemoveProgramWord gives the list without the word that names the program, or nullopt when no
// word matches. PrependProgramWord puts the path and a blank in front, or gives nullopt when the
// path is already there.
TEST(ProgramLists, DeleteAndSetTable) {
  struct Case {
    const char* list;
    const char* full_path;
    const char* file;
    std::optional<std::string> removed;
  };
  const std::string long_list = [] {
    std::string list;
    for (int i = 0; list.size() < 400; ++i) list += "C:\\TOOLS\\PROG" + std::to_string(i) + ".EXE ";
    return list + "C:\\APP\\MAX.EXE C:\\LAST\\TAIL.EXE";
  }();
  // Matching ignores case, and the result is upper-cased with single blanks; for example "a.exe
  // max.exe  b.exe" gives "A.EXE B.EXE".
  const Case cases[] = {
      {"c:\\app\\max.exe", "C:\\APP\\MAX.EXE", "max.exe", ""},                    // the only word
      {"nc.exe c:\\app\\max.exe", "C:\\APP\\MAX.EXE", "max.exe", "NC.EXE"},       // the last word
      {"a.exe max.exe  b.exe", "C:\\APP\\MAX.EXE", "MAX.EXE", "A.EXE B.EXE"},     // by its file name
      {"a.exe b.exe", "C:\\APP\\MAX.EXE", "MAX.EXE", std::nullopt},               // no match
      {"C:\\APPS\\MAX.EXE x", "C:\\APP\\X.EXE", "X.EXE", std::nullopt},           // parts of words stay
      // Another program's entry of the same name stays, whichever comes first.
      {"C:\\OTHER\\MIXER.EXE C:\\PX4100\\MIXER.EXE", "C:\\PX4100\\MIXER.EXE", "MIXER.EXE", "C:\\OTHER\\MIXER.EXE"},
      {"C:\\PX4100\\MIXER.EXE C:\\OTHER\\MIXER.EXE", "C:\\PX4100\\MIXER.EXE", "MIXER.EXE", "C:\\OTHER\\MIXER.EXE"},
      {"C:\\OTHER\\MIXER.EXE", "C:\\PX4100\\MIXER.EXE", "MIXER.EXE", std::nullopt},
      // The full path wins over an earlier bare name; a bare name only when no word is the path.
      {"MIXER.EXE C:\\PX4100\\MIXER.EXE", "C:\\PX4100\\MIXER.EXE", "MIXER.EXE", "MIXER.EXE"},
      {"C:\\OTHER\\MIXER.EXE mixer.exe", "C:\\PX4100\\MIXER.EXE", "MIXER.EXE", "C:\\OTHER\\MIXER.EXE"},
      {"", "C:\\APP\\MAX.EXE", "MAX.EXE", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveProgramWord(c.list, c.full_path, c.file), c.removed) << c.list;
  const auto without = RemoveProgramWord(long_list, "C:\\APP\\MAX.EXE", "MAX.EXE");
  ASSERT_TRUE(without);
  // One blank is appended because the removed word takes its blank with it. Everything before and
  // after the word survives in a list longer than 400 characters.
  EXPECT_EQ(*without + " ", long_list.substr(0, long_list.find("C:\\APP\\MAX.EXE")) + "C:\\LAST\\TAIL.EXE ");

  EXPECT_EQ(PrependProgramWord("", "C:\\APP\\MAX.EXE"), "C:\\APP\\MAX.EXE ");
  EXPECT_EQ(PrependProgramWord("nc.exe", "C:\\APP\\MAX.EXE"), "C:\\APP\\MAX.EXE nc.exe");
  // The path is found although the list spells it in lower case, so nothing is prepended.
  EXPECT_EQ(PrependProgramWord("nc.exe c:\\app\\max.exe", "C:\\APP\\MAX.EXE"), std::nullopt);
}

TEST_F(PostCopyTest, LoadEntriesSetTwiceAndDeleteKeepOtherPrograms) {
  // The load list starts with a bare X.EXE and grows past 400 characters of full paths.
  std::string load = "X.EXE";   // a bare name: removed by a DELETE of the file alone
  while (load.size() < 400) load += " C:\\TOOLS\\T" + std::to_string(load.size()) + ".EXE";
  WriteProfileString("Windows", "load", load.c_str());
  WriteProfileString("Windows", "run", "");
  // Keys spelled 1, 0x1, 0x01 and 0x001 are four different keys to the Windows reader but the same
  // mask. The two SET lines for MIXER.EXE still write it only once.
  script(
      "[load entries]\r\n"
      "1=Windows,run,main,MIXER.EXE,SET\r\n"
      "0x1=Windows,run,main,MIXER.EXE,SET\r\n"
      "0x01=Windows,load,,X.EXE,DELETE\r\n"
      "0x001=Windows,load,main,unknown.exe,TOUCH\r\n"
      "[Remove]\r\n"
      "0x1=Windows,run,main,MIXER.EXE,DELETE\r\n");
  // SET, DELETE and TOUCH lines run in one call, which gives 1 because the section exists.
  EXPECT_EQ(ApplyAutoStart(context(), "load entries"), 1);
  // SET on an empty list writes the path and a blank, once.
  EXPECT_NE(readText(px::resolveDosPath("C:\\WINDOWS\\WIN.INI").host).find("run=C:\\APP\\MIXER.EXE \r\n"),
            std::string::npos);
  EXPECT_EQ(winIni("Windows", "run"), "C:\\APP\\MIXER.EXE");
  const std::string tail = load.substr(load.find(' ') + 1);
  // Only the bare X.EXE goes, which the DELETE with an empty option matches by file name.
  EXPECT_EQ(winIni("Windows", "load"), tail);   // its tail entries all survive
  EXPECT_EQ(ApplyAutoStart(context(), "Remove"), 1);
  EXPECT_EQ(winIni("Windows", "run"), "");
  // A section the script lacks gives 0 and changes nothing.
  EXPECT_EQ(ApplyAutoStart(context(), "Nothing"), 0);
}

TEST_F(PostCopyTest, AutoStartSectionIsTheFallBack) {
  // The named section has keys for the Windows reader but no lines for the own one (which
  // skips "#" lines), so [Auto start] is read in the short form.
  WriteProfileString("Windows", "run", "nc.exe");
  script("[load entries]\r\n#old=1\r\n[Auto start]\r\n1=main,MIXER.EXE,SET\r\n");
  EXPECT_EQ(ApplyAutoStart(context(), "load entries"), 1);
  // The short form of the line has no section or key, yet its SET puts the path in front of the
  // existing run entry.
  EXPECT_EQ(winIni("Windows", "run"), "C:\\APP\\MIXER.EXE nc.exe");
}

// Without a section (NULL or ""), a found line is replaced whole and a missing one goes on top,
// while an empty new line removes the found one. With a section, only lines inside it are
// searched. A missing line goes right after the header, a missing header is added on top, and a
// header on the last line first gets a line break.
TEST(TextLines, InsertStringLineTable) {
  struct Case {
    const char* name;
    const char* text;
    const char* section;
    const char* search;
    const char* line;
    const char* result;
  };
  const Case cases[] = {
      {"no section, found", "FILES=20\r\nDEVICE=OLD.SYS /X\r\nBUFFERS=9\r\n", "NULL", "DEVICE=", "DEVICE=NEW.SYS",
       "FILES=20\r\nDEVICE=NEW.SYS\r\nBUFFERS=9\r\n"},
      {"no section, not found: on top", "FILES=20\r\n", "", "DEVICE=X", "DEVICE=NEW.SYS",
       "DEVICE=NEW.SYS\r\nFILES=20\r\n"},
      {"no section, found, empty line removes", "A=1\r\nB=2\r\n\r\nC=3\r\n", "NULL", "B", "", "A=1\r\n\r\nC=3\r\n"},
      {"section found, key inside replaced", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n", "b", "k", "k=9",
       "[a]\r\nk=1\r\n[b]\r\nk=9\r\n"},
      {"key only in a later section: inserted after the header", "[a]\r\nx=1\r\n[b]\r\nk=2\r\n", "a", "k", "k=9",
       "[a]\r\nk=9\r\nx=1\r\n[b]\r\nk=2\r\n"},
      {"no header: header and line on top", "[a]\r\nx=1\r\n", "c", "k", "k=9", "[c]\r\nk=9\r\n[a]\r\nx=1\r\n"},
      {"header on the last line without a break", "x=1\r\n[c]", "c", "k", "k=9", "x=1\r\n[c]\r\nk=9\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(InsertStringLine(c.text, c.section, c.search, c.line), c.result) << c.name;
}

TEST_F(PostCopyTest, WriteStringsKeepsCopiesAndLeavesBigOrMissingFilesAlone) {
  const std::string config = "FILES=20\r\nDEVICE=C:\\OLD\\CD.SYS\r\n";
  writeText(hostPath("C/APP/CONFIG.SYS"), config);
  // The case at 770 names a text file of this size too large for the buffer, so the line that
  // names it changes nothing.
  const std::string big(32687, 'x');
  writeText(hostPath("C/APP/BIG.TXT"), big);
  writeText(hostPath("C/APP/BIG.SAV"), "an older copy");
  script(
      "[Write Strings]\r\n"
      "1=NULL,DEVICE=C:\\OLD\\CD.SYS,DEVICE=$PATH.main$\\CD.SYS,main,config.sys,main,config.sav,0\r\n"
      "0x1=NULL,x,y,main,big.txt,main,big.sav,0\r\n"
      "0x01=NULL,x,y,main,missing.txt,main,missing.sav,0\r\n");
  // Each line that changes its text file first copies the file to its .sav name, so CONFIG.SAV
  // gets the text from before the change (667).
  EXPECT_EQ(WriteStrings(context()), 1);
  EXPECT_EQ(hostText("C:\\APP\\CONFIG.SYS"), "FILES=20\r\nDEVICE=C:\\APP\\CD.SYS\r\n");
  EXPECT_EQ(hostText("C:\\APP\\CONFIG.SAV"), config);
  EXPECT_EQ(hostText("C:\\APP\\BIG.TXT"), big);
  // BIG.TXT is left alone, so its existing copy is not overwritten either.
  EXPECT_EQ(hostText("C:\\APP\\BIG.SAV"), "an older copy");
  EXPECT_FALSE(exists("C:\\APP\\MISSING.TXT"));
  // A missing text file is not created, and neither is its copy.
  EXPECT_FALSE(exists("C:\\APP\\MISSING.SAV"));
  EXPECT_TRUE(temporaryFilesIn(hostPath("C/APP")).empty());
}

TEST_F(PostCopyTest, DeletionsBackUpAndNeverRemoveDirectoriesOrRelativeNames) {
  BackupLog log(packages, nullptr);
  backup_log = &log;
  // Lines of one mask are spelled differently: the Windows reader lists a key once.
  writeText(hostPath("C/APP/OLD.DLL"), "old library");
  writeText(hostPath("C/WINDOWS/OLDWIN.HLP"), "help");
  // A:\LOOSE.TXT is what a name without an option would reach, because A: is made the current
  // drive below.
  writeText(hostPath("A/LOOSE.TXT"), "on the disk");
  px::setCurrentDrive('A');
  // nosuch is not an option, and the empty option leaves a bare name, so neither line touches
  // LOOSE.TXT. The last two lines are the ones DeleteWindowsFiles acts on. Their first field names
  // a file or folder in C:\WINDOWS, and the SYSTEM folder stays.
  script(
      "[Delete files]\r\n"
      "1=main,OLD.DLL\r\n"
      "0x1=nosuch,LOOSE.TXT\r\n"
      "0x01=,LOOSE.TXT\r\n"
      "0x001=SYSTEM,x\r\n"
      "0x0001=OLDWIN.HLP,x\r\n");
  EXPECT_EQ(DeleteFiles(context()), 1);
  EXPECT_FALSE(exists("C:\\APP\\OLD.DLL"));
  EXPECT_TRUE(exists("A:\\LOOSE.TXT"));
  // The deleted file's bytes are kept as the first backup name.
  EXPECT_EQ(readText(hostPath("C/TARVO/BACKUP/00000000.BAK")), "old library");
  EXPECT_EQ(DeleteWindowsFiles(context()), 1);
  EXPECT_TRUE(px::resolveDosPath("C:\\WINDOWS\\SYSTEM").isDirectory);
  EXPECT_FALSE(exists("C:\\WINDOWS\\OLDWIN.HLP"));
}

// Without a backup a deletion would leave the uninstaller nothing to put back: the file stays,
// the failure question names it, and Yes ends the step before the next line.
TEST_F(PostCopyTest, AFileWhoseBackupFailsIsNotDeleted) {
  BackupLog log(packages, nullptr);
  backup_log = &log;
  // A file where the backup directory belongs makes every backup fail.
  writeText(hostPath("C/TARVO/BACKUP"), "a file where the backup directory should be");
  writeText(hostPath("C/APP/OLD.DLL"), "old library");
  writeText(hostPath("C/APP/OLD2.DLL"), "second library");
  script(
      "[Delete files]\r\n"
      "1=main,OLD.DLL\r\n"
      "0x1=main,OLD2.DLL\r\n");
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    failures.clear();
    end_step_on_failure = yes;
    EXPECT_EQ(DeleteFiles(context()), 1);
    EXPECT_EQ(hostText("C:\\APP\\OLD.DLL"), "old library");
    EXPECT_EQ(hostText("C:\\APP\\OLD2.DLL"), "second library");
    const std::vector<std::string> asked_no{"Install copy error: C:\\APP\\OLD.DLL",
                                            "Install copy error: C:\\APP\\OLD2.DLL"};
    // With No both lines are asked about; with Yes the step ends after the first one.
    EXPECT_EQ(failures, yes ? std::vector<std::string>{asked_no.front()} : asked_no);
  }
  // Neither the package section nor [Files] holds an entry for a deletion that never happened.
  char value[64] = {};
  GetPrivateProfileString("Base", "C:\\APP\\OLD.DLL", "(none)", value, sizeof value, "C:\\TARVO\\TARVO.LOG");
  EXPECT_STREQ(value, "(none)");
  GetPrivateProfileString("Files", "C:\\APP\\OLD.DLL", "(none)", value, sizeof value, "C:\\TARVO\\TARVO.LOG");
  EXPECT_STREQ(value, "(none)");
}

// A change a step could not make is told through the failure question, naming the file, and
// Yes stops the steps. The file stays as it was, and the log records nothing of the change.
TEST_F(PostCopyTest, ChangesThatCannotBeMadeAreToldAndLeaveNoRecord) {
  struct Case {
    const char* name;
    const char* section;
    std::function<void()> arrange;
    std::function<void(const PostCopyContext&)> step;
    const char* told;
    const char* unchanged;   // the file that stays as it was
  };
  const std::string big(32687, 'x');
  // read_only makes an arrange step that sets one file read-only. The file must exist by then,
  // which 783 to 786 ensure.
  const auto read_only = [](const char* path) { return [path] { ASSERT_TRUE(px::setFileReadOnly(path, true)); }; };
  // A read-only log that already holds an entry makes any record the step tries to write fail.
  const auto read_only_log = [this] {
    writeText(hostPath("C/TARVO/TARVO.LOG"), "[Backup]\r\nnextname=00000000\r\n");
    ASSERT_TRUE(px::setFileReadOnly("C:\\TARVO\\TARVO.LOG", true));
  };
  const auto write_ini_files = [](const PostCopyContext& c) { WriteIniFiles(c); };
  const auto load_entries = [](const PostCopyContext& c) { ApplyAutoStart(c, "load entries"); };
  const auto write_strings = [](const PostCopyContext& c) { WriteStrings(c); };
  const Case cases[] = {
      {"a read-only ini file", "[Write inifiles]\r\n0x0001=Sound,Volume,7,main,app.ini\r\n", read_only("C:\\APP\\APP.INI"),
       write_ini_files, "Install Error: C:\\APP\\APP.INI", "C:\\APP\\APP.INI"},
      {"an ini value whose record can't be logged", "[Write inifiles]\r\n0x0001=Sound,Volume,7,main,app.ini\r\n",
       read_only_log, write_ini_files, "Install Error: C:\\APP\\APP.INI", "C:\\APP\\APP.INI"},
      {"SET into a read-only win.ini", "[load entries]\r\n0x0001=windows,load,main,MIXER.EXE,SET\r\n",
       [this] {
         writeText(hostPath("C/WINDOWS/WIN.INI"), "[windows]\r\nload=C:\\OTHER\\TSR.EXE\r\n");
         ASSERT_TRUE(px::setFileReadOnly("C:\\WINDOWS\\WIN.INI", true));
       },
       load_entries, "Install Error: C:\\WINDOWS\\WIN.INI", "C:\\WINDOWS\\WIN.INI"},
      {"DELETE from a read-only win.ini", "[load entries]\r\n0x0001=windows,load,main,MIXER.EXE,DELETE\r\n",
       read_only("C:\\WINDOWS\\WIN.INI"), load_entries, "Install Error: C:\\WINDOWS\\WIN.INI", "C:\\WINDOWS\\WIN.INI"},
      {"a copy file whose place a folder takes",
       "[Write Strings]\r\n0x0001=NULL,FILES=,FILES=30,main,config.sys,main,config.sav,0\r\n",
       [this] { std::filesystem::create_directories(hostPath("C/APP/CONFIG.SAV")); }, write_strings,
       "Install copy error: C:\\APP\\CONFIG.SAV", "C:\\APP\\CONFIG.SYS"},
      {"a read-only text file", "[Write Strings]\r\n0x0001=NULL,FILES=,FILES=30,main,config.sys,,,0\r\n",
       read_only("C:\\APP\\CONFIG.SYS"), write_strings, "Install Error: C:\\APP\\CONFIG.SYS", "C:\\APP\\CONFIG.SYS"},
      {"a text file too large for the buffer", "[Write Strings]\r\n0x0001=NULL,x,y,main,big.txt,,,0\r\n",
       [this, &big] { writeText(hostPath("C/APP/BIG.TXT"), big); }, write_strings,
       "Install Error: C:\\APP\\BIG.TXT", "C:\\APP\\BIG.TXT"},
      {"a deletion whose backup can't be logged", "[Delete files]\r\n0x0001=main,OLD.DLL\r\n", read_only_log,
       [](const PostCopyContext& c) { DeleteFiles(c); }, "Install copy error: C:\\APP\\OLD.DLL", "C:\\APP\\OLD.DLL"},
  };
  BackupLog log(packages, nullptr);
  backup_log = &log;
  end_step_on_failure = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failures.clear();
    // Each case rebuilds C:\APP and the log folder, writes the same files, and then lets arrange
    // spoil one of them.
    std::filesystem::remove_all(hostPath("C/TARVO"));
    std::filesystem::remove_all(hostPath("C/APP"));
    script(c.section);
    writeText(hostPath("C/APP/APP.INI"), "[Sound]\r\nVolume=5\r\n");
    writeText(hostPath("C/APP/CONFIG.SYS"), "FILES=20\r\n");
    writeText(hostPath("C/APP/OLD.DLL"), "old library");
    writeText(hostPath("C/WINDOWS/WIN.INI"), "[windows]\r\nload=C:\\OTHER\\TSR.EXE C:\\APP\\MIXER.EXE\r\n");
    c.arrange();
    const std::string before = hostText(c.unchanged);
    // The same context object is checked after the step for its stopped flag.
    const PostCopyContext steps = context();
    c.step(steps);
    EXPECT_EQ(failures, std::vector<std::string>{c.told});
    EXPECT_TRUE(steps.stopped);
    EXPECT_EQ(hostText(c.unchanged), before);
    EXPECT_EQ(hostText("C:\\TARVO\\TARVO.LOG").find(".INI#"), std::string::npos);
    EXPECT_EQ(hostText("C:\\TARVO\\TARVO.LOG").find("OLD.DLL"), std::string::npos);
    EXPECT_TRUE(temporaryFilesIn(hostPath("C")).empty());
    // Read-only flags are cleared so that the next case can remove and rewrite these files.
    for (const char* path : {"C:\\APP\\APP.INI", "C:\\APP\\CONFIG.SYS", "C:\\WINDOWS\\WIN.INI", "C:\\TARVO\\TARVO.LOG"}) {
      px::setFileReadOnly(path, false);
    }
  }
}

// Every file below a host folder with its bytes, by its path inside the folder.
std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are entered as "<folder>", so a folder that is created or removed shows up in the
    // comparison too.
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    files[name] = entry.is_regular_file() ? readText(entry.path()) : "<folder>";
  }
  return files;
}

// The script's own option directory "APP" (or "\APP", "C:APP"), or a file named without one,
// would have a step read, write, delete or name a file relative to the current drive and
// directory, here the installation disk in A:, which holds an APP folder of its own. Each is a
// path error told through the failure question, and nothing changes anywhere.
TEST_F(PostCopyTest, APathThatDependsOnTheCurrentDirectoryIsAPathErrorInEveryStep) {
  struct Case {
    const char* name;
    const char* main_directory;   // the script's own directory of option "main"
    const char* section;
    std::function<int(const PostCopyContext&)> step;
    const char* told;
  };
  const auto write_ini_files = [](const PostCopyContext& c) { return WriteIniFiles(c); };
  const auto load_entries = [](const PostCopyContext& c) { return ApplyAutoStart(c, "load entries"); };
  const auto write_strings = [](const PostCopyContext& c) { return WriteStrings(c); };
  const auto delete_files = [](const PostCopyContext& c) { return DeleteFiles(c); };
  const Case cases[] = {
      {"an ini file in a folder without drive", "APP", "[Write inifiles]\r\n0x1=Sound,Volume,7,main,app.ini\r\n",
       write_ini_files, "Install path error with: APP\\APP.INI"},
      {"an ini file in a folder of the current drive", "\\APP",
       "[Write inifiles]\r\n0x1=Sound,Volume,7,main,app.ini\r\n", write_ini_files,
       "Install path error with: \\APP\\APP.INI"},
      {"an ini file named with a folder and no option", "C:\\APP",
       "[Write inifiles]\r\n0x1=Sound,Volume,7,,APP\\app.ini\r\n", write_ini_files,
       "Install path error with: APP\\APP.INI"},
      {"SET of a program in a folder without drive", "APP", "[load entries]\r\n0x1=windows,load,main,MIXER.EXE,SET\r\n",
       load_entries, "Install path error with: APP\\MIXER.EXE"},
      {"SET of a program in the current folder of drive C:", "C:APP",
       "[load entries]\r\n0x1=windows,load,main,MIXER.EXE,SET\r\n", load_entries,
       "Install path error with: C:APP\\MIXER.EXE"},
      {"DELETE of a program in a folder without drive", "APP",
       "[load entries]\r\n0x1=windows,load,main,MIXER.EXE,DELETE\r\n", load_entries,
       "Install path error with: APP\\MIXER.EXE"},
      {"a text file in a folder without drive", "APP",
       "[Write Strings]\r\n0x1=NULL,FILES=,FILES=30,main,config.sys,,,0\r\n", write_strings,
       "Install path error with: APP\\CONFIG.SYS"},
      {"a text file's copy in a folder without drive", "APP",
       "[Write Strings]\r\n0x1=NULL,FILES=,FILES=30,,C:\\APP\\config.sys,main,config.sav,0\r\n", write_strings,
       "Install path error with: APP\\CONFIG.SAV"},
      {"a text file named alone", "C:\\APP", "[Write Strings]\r\n0x1=NULL,FILES=,FILES=30,,config.sys,,,0\r\n",
       write_strings, "Install path error with: CONFIG.SYS"},
      {"a deletion in a folder without drive", "APP", "[Delete files]\r\n0x1=main,OLD.DLL\r\n", delete_files,
       "Install path error with: APP\\OLD.DLL"},
      {"a deletion of a file named alone", "C:\\APP", "[Delete files]\r\n0x1=,OLD.DLL\r\n", delete_files,
       "Install path error with: OLD.DLL"},
  };
  BackupLog log(packages, nullptr);
  backup_log = &log;
  end_step_on_failure = true;
  // The load list holds MIXER.EXE bare and under APP\, so a DELETE that resolved a relative path
  // would find a word to remove.
  const std::string win_ini = "[windows]\r\nload=C:\\OTHER\\TSR.EXE MIXER.EXE APP\\MIXER.EXE\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failures.clear();
    for (const char* folder : {"A/APP", "C/APP", "C/TARVO"}) std::filesystem::remove_all(hostPath(folder));
    script(c.section);
    // options[0] is main, loaded by script() just above; only its directory is replaced.
    options[0].path = c.main_directory;
    // The same files on the installation disk, in its root and its APP folder, and on C:.
    for (const char* folder : {"A", "A/APP", "C/APP"}) {
      writeText(hostPath(folder) / "APP.INI", "[Sound]\r\nVolume=5\r\n");
      writeText(hostPath(folder) / "CONFIG.SYS", "FILES=20\r\n");
      writeText(hostPath(folder) / "OLD.DLL", "old library");
    }
    writeText(hostPath("C/WINDOWS/WIN.INI"), win_ini);
    px::setCurrentDrive('A');
    const auto disk_before = filesBelow(hostPath("A"));
    const auto c_before = filesBelow(hostPath("C"));
    const PostCopyContext steps = context();
    // Each step still gives 1, because its section exists even though the line failed.
    EXPECT_EQ(c.step(steps), 1);
    EXPECT_EQ(failures, std::vector<std::string>{c.told});
    EXPECT_TRUE(steps.stopped);
    EXPECT_EQ(filesBelow(hostPath("A")), disk_before);
    // Nothing changed on C: either; the log, if any, holds no record of the line.
    auto c_after = filesBelow(hostPath("C"));
    // The log file may not exist, so count() guards the lookup.
    const std::string log_text = c_after.count("TARVO/TARVO.LOG") ? c_after["TARVO/TARVO.LOG"] : "";
    EXPECT_EQ(log_text.find("APP"), std::string::npos) << log_text;
    EXPECT_EQ(log_text.find("OLD.DLL"), std::string::npos) << log_text;
    // Every entry under TARVO is dropped before comparing, since the log may have been created;
    // 887 and 888 have already checked its text.
    std::erase_if(c_after, [](const auto& file) { return file.first.rfind("TARVO", 0) == 0; });
    EXPECT_EQ(c_after, c_before);
  }
}

TEST_F(PostCopyTest, RunStartsInTheProgramsDirectoryAndNothingOfAnUnknownOption) {
  writeText(hostPath("C/APP/MIXER.EXE"), "PXMODULE NOSUCHMIXER\r\n");
  script(
      "[Run]\r\n"
      "1=main,MIXER.EXE,/lang:$LANGUAGE$\r\n"
      "1=nosuch,MIXER.EXE,\r\n"
      "2=main,MIXER.EXE,not mine\r\n");
  // Only the first line starts a program: nosuch is not an option, and key 2 is outside filter
  // mask 0x1.
  EXPECT_EQ(RunPrograms(context()), 1);
  const auto started = log().ofKind("winexec");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["cmdline"], "C:\\APP\\MIXER.EXE /lang:Deutsch");
  // The program starts with its own directory as the working directory, and $LANGUAGE$ becomes the
  // context's Deutsch.
  EXPECT_EQ(started[0]["dir"], "C:\\APP");
  // A directory without its drive and root would start a program of the installation disk.
  options[0].path = "APP";
  writeText(hostPath("A/APP/MIXER.EXE"), "PXMODULE NOSUCHMIXER\r\n");
  px::setCurrentDrive('A');
  EXPECT_EQ(RunPrograms(context()), 1);
  // The count stays at 1 from the first run, although A:\APP\MIXER.EXE now exists.
  EXPECT_EQ(log().ofKind("winexec").size(), 1u);
}

// Every program [Run] starts is on record in tarvo.log with WinExec's answer, so one that never
// ran (missing, or not a program) is not lost without a word.
TEST_F(PostCopyTest, RunRecordsEachStartAndEachRefusalInTheLog) {
  BackupLog log(packages, nullptr);
  backup_log = &log;
  // After registration, the module content written next is a program that WinExec can start.
  testmodules::registerInstallTestModules();
  writeText(hostPath("C/APP/EXTINST.EXE"), px::moduleFileContent(testmodules::kOutsideInstaller));
  writeText(hostPath("C/APP/MIXER.EXE"), "not a program");
  script(
      "[Run]\r\n"
      "1=main,EXTINST.EXE,/run\r\n"
      "0x1=main,MISSING.EXE,\r\n"
      "0x01=main,MIXER.EXE,/x\r\n");
  EXPECT_EQ(RunPrograms(context()), 1);
  const auto started = this->log().ofKind("winexec");
  // Each line reaches WinExec, whether its file is missing, not a program, or a real module.
  ASSERT_EQ(started.size(), 3u);
  const auto record = [](const char* program) {
    char value[64] = {};
    GetPrivateProfileString("Run", program, "(none)", value, sizeof value, "C:\\TARVO\\TARVO.LOG");
    return std::string(value);
  };
  EXPECT_EQ(record("C:\\APP\\EXTINST.EXE"), "started");
  // Each refusal is recorded as "not started, " followed by WinExec's answer, which is never "0"
  // here.
  for (std::size_t i = 1; i < started.size(); ++i) {
    const std::string program = started[i]["cmdline"].substr(0, started[i]["cmdline"].find(' '));
    EXPECT_EQ(record(program.c_str()), "not started, " + started[i]["result"]) << program;
    EXPECT_NE(started[i]["result"], "0");
  }
}

// A start the log can't record (read-only, or its write cut in half) does not keep the other
// programs from starting; it is told once, naming the log, after the last start.
TEST_F(PostCopyTest, StartsTheLogCannotRecordAreToldOnceAfterTheLastStart) {
  BackupLog log(packages, nullptr);
  backup_log = &log;
  testmodules::registerInstallTestModules();
  const std::string earlier_log = "[Backup]\r\nnextname=00000000\r\n";
  // Each refusal spoils the log before the run and mends it afterwards, so 965 can read it back.
  for (const LogRefusal& c : logRefusals()) {
    SCOPED_TRACE(c.name);
    this->log().clear();
    failures.clear();
    writeText(hostPath("C/TARVO/TARVO.LOG"), earlier_log);
    script(
        "[Run]\r\n"
        "1=main,EXTINST.EXE,/run\r\n"
        "0x1=main,MISSING.EXE,\r\n");
    writeText(hostPath("C/APP/EXTINST.EXE"), px::moduleFileContent(testmodules::kOutsideInstaller));
    c.spoil();
    EXPECT_EQ(RunPrograms(context()), 1);
    c.mend();
    // Both lines still reach WinExec after the log refuses the first record.
    EXPECT_EQ(this->log().ofKind("winexec").size(), 2u);
    // The log is named once, although neither start could be recorded.
    EXPECT_EQ(failures, std::vector<std::string>{"Install Error: C:\\TARVO\\TARVO.LOG"});
    // The log keeps exactly the text it had before the run.
    EXPECT_EQ(readText(hostPath("C/TARVO/TARVO.LOG")), earlier_log);
  }
}

}  // namespace
}  // namespace install::engine
