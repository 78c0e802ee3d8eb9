/*
 * Keeps a per-machine table of 26 optional drive slots, indexed by letter minus 'A', that maps DOS
 * drive letters to host folders, together with the Windows and system directory strings. The table
 * lives in machine state. When the machine has a directory, its constructor fills in the three
 * default drives from it; otherwise every slot starts empty. setupMachineDrives lays out the
 * default folder tree and first-run files and then touches the state so the table exists.
 * mapDrive, setDriveMedia and setupMachineDrives drop the directory listing cache so that listings
 * are rebuilt. The Win16 calls at the end read the same table through findDrive and the directory
 * getters.
 */
#include "platform/kernel/drives.h"

#include "platform/core/eventlog.h"
#include "platform/core/hostfile.h"
#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace px {

namespace fs = std::filesystem;

namespace {

// One row of the default layout; folder is joined onto the machine directory to give the drive's
// root.
struct DefaultDrive {
  char letter;
  const char* folder;
  UINT type;
  bool cdrom;
};

// The default machine's drives.
constexpr std::array<DefaultDrive, 3> kDefaultDrives{{
    {'A', "A", DRIVE_REMOVABLE, false},
    {'C', "C", DRIVE_FIXED, false},
    {'D', "D", DRIVE_REMOTE, true},
}};

// Slot 0 is A and slot 25 is Z; an empty optional means the letter is unmapped.
struct DriveState {
  std::array<std::optional<Drive>, 26> drives;
  std::string windowsDir = "C:\\WINDOWS";
  std::string systemDir = "C:\\WINDOWS\\SYSTEM";

  // Defaults are filled only when the machine config names a directory; with an empty one all 26
  // slots stay unmapped until mapDrive adds drives.
  DriveState() {
    const fs::path& dir = machine().config().directory;
    if (dir.empty()) return;
    for (const auto& d : kDefaultDrives) {
      Drive drive;
      drive.letter = d.letter;
      drive.folder = dir / d.folder;
      drive.type = d.type;
      drive.cdrom = d.cdrom;
      // A CD-ROM default is also made read-only, so D: refuses writes and driveFreeBytes answers 0
      // for it.
      drive.readOnly = d.cdrom;
      // Slot index is the letter's distance from 'A': 'C' gives 2.
      drives[static_cast<std::size_t>(d.letter - 'A')] = drive;
    }
  }
};

// Every function here reaches the drive table through this accessor, so all of them share one
// table per machine.
DriveState& state() { return machine().state<DriveState>(); }

// Folds lower case to upper and returns 0..25, or -1 for anything else: 'c' gives 2 and '1' gives
// -1.
int slotOf(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
}

// Whole or not at all: a start that could not write a file leaves none, so that the next
// start writes it again instead of taking a cut one for the user's.
void writeIfMissing(const fs::path& path, const std::string& content) {
  // With an error code, exists does not throw; an error answers false, and the file is then
  // written.
  std::error_code ec;
  if (fs::exists(path, ec)) return;
  // The content goes to the host through replaceHostFile with a ".$$$" sibling name; a non-empty
  // result is a failure text, which is logged under "drives" while setup carries on.
  const std::string failed = replaceHostFile(path, path.string() + ".$$$", content);
  if (!failed.empty()) eventLog().add("drives", {{"call", "setup"}, {"result", failed}});
}

// Every line, the last included, gets CR LF; an empty entry becomes a blank line. For example,
// {"a", ""} gives "a\r\n\r\n".
std::string crlf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

// Used by setupMachineDrives only when WIN.INI is missing, so a change here reaches fresh machine
// directories only.
std::string defaultWinIni() {
  return crlf({"[windows]", "load=", "run=", "Beep=yes", "Spooler=yes", "NullPort=None", "device=",
               "BorderWidth=3", "CursorBlinkRate=530", "DoubleClickSpeed=452", "Programs=com exe bat pif",
               "Documents=", "DeviceNotSelectedTimeout=15", "TransmissionRetryTimeout=45", "KeyboardDelay=2",
               "KeyboardSpeed=31", "ScreenSaveActive=0", "ScreenSaveTimeOut=120", "",
               "[Desktop]", "Pattern=(None)", "Wallpaper=(None)", "TileWallpaper=0", "GridGranularity=0", "",
               "[Extensions]", "cal=calendar.exe ^.cal", "crd=cardfile.exe ^.crd", "trm=terminal.exe ^.trm",
               "txt=notepad.exe ^.txt", "ini=notepad.exe ^.ini", "pcx=pbrush.exe ^.pcx", "bmp=pbrush.exe ^.bmp",
               "wri=write.exe ^.wri", "rec=recorder.exe ^.rec", "hlp=winhelp.exe ^.hlp", "",
               "[intl]", "sLanguage=enu", "sCountry=United States", "iCountry=1", "iDate=0", "iTime=0",
               "iTLZero=0", "iCurrency=0", "iCurrDigits=2", "iNegCurr=0", "iLzero=1", "iDigits=2", "iMeasure=1",
               "s1159=AM", "s2359=PM", "sCurrency=$", "sThousand=,", "sDecimal=.", "sDate=/", "sTime=:",
               "sList=,", "sShortDate=M/d/yy", "sLongDate=dddd, MMMM dd, yyyy", "",
               "[ports]", "LPT1:=", "LPT2:=", "COM1:=9600,n,8,1,x", "COM2:=9600,n,8,1,x", "FILE:=", "",
               "[fonts]", "Arial (TrueType)=ARIAL.FOT", "Courier New (TrueType)=COUR.FOT",
               "Times New Roman (TrueType)=TIMES.FOT", "MS Sans Serif 8,10,12,14,18,24 (VGA res)=SSERIFE.FON",
               "Small Fonts (VGA res)=SMALLE.FON", "",
               "[devices]", "", "[PrinterPorts]", "",
               "[sounds]", "SystemDefault=ding.wav,Default Beep", "SystemExclamation=chord.wav,Exclamation",
               "SystemStart=tada.wav,Windows Start", "SystemExit=chimes.wav,Windows Exit",
               "SystemHand=chord.wav,Critical Stop", "SystemQuestion=chord.wav,Question",
               "SystemAsterisk=chord.wav,Asterisk", "",
               "[mci extensions]", "wav=waveaudio", "mid=sequencer", "rmi=sequencer"});
}

// The PagingFile path is a literal C:\WINDOWS path and does not follow setWindowsDirectory.
std::string defaultSystemIni() {
  return crlf({"[boot]", "shell=progman.exe", "system.drv=system.drv", "keyboard.drv=keyboard.drv",
               "mouse.drv=mouse.drv", "display.drv=vga.drv", "sound.drv=mmsound.drv", "comm.drv=comm.drv",
               "language.dll=", "network.drv=", "drivers=mmsystem.dll", "386grabber=vga.3gr",
               "oemfonts.fon=vgaoem.fon", "fixedfon.fon=vgafix.fon", "fonts.fon=vgasys.fon", "",
               "[boot.description]", "keyboard.typ=Enhanced 101 or 102 key US and Non US keyboards",
               "mouse.drv=Microsoft, or IBM PS/2", "network.drv=No Network Installed",
               "display.drv=VGA", "system.drv=MS-DOS System", "",
               "[keyboard]", "subtype=", "type=4", "keyboard.dll=", "oemansi.bin=", "",
               "[386Enh]", "32BitDiskAccess=OFF", "device=*int13", "device=*wdctrl", "mouse=*vmd",
               "ebios=*ebios", "woafont=dosapp.fon", "display=*vddvga", "EGA80WOA.FON=EGA80WOA.FON",
               "EGA40WOA.FON=EGA40WOA.FON", "CGA80WOA.FON=CGA80WOA.FON", "CGA40WOA.FON=CGA40WOA.FON",
               "keyboard=*vkd", "network=*vnetbios,*dosnet", "device=*vpicd", "device=*vtd",
               "device=*reboot", "device=*vdmad", "device=*vsd", "device=*v86mmgr", "device=*pageswap",
               "device=*dosmgr", "device=*vmpoll", "device=*wshell", "device=*BLOCKDEV", "device=*PAGEFILE",
               "device=*vfd", "device=*parity", "device=*biosxlat", "device=*vcd", "device=*vmcpd",
               "device=*combuff", "device=*cdpscsi", "local=CON", "FileSysChange=off", "PagingFile=C:\\WINDOWS\\WIN386.SWP",
               "MaxPagingFileSize=8192", "",
               "[standard]", "",
               "[NonWindowsApp]", "localtsrs=dosedit,ced", "",
               "[mci]", "WaveAudio=mciwave.drv", "Sequencer=mciseq.drv", "CDAudio=mcicda.drv", "",
               "[drivers]", "timer=timer.drv", "midimapper=midimap.drv"});
}

std::string defaultConfigSys() {
  return crlf({"DEVICE=C:\\WINDOWS\\HIMEM.SYS", "FILES=30", "BUFFERS=20", "STACKS=9,256"});
}

void setupMachineDrives() {
  const fs::path& dir = machine().config().directory;
  // Without a machine directory there is nothing to lay out, and the drive table stays empty.
  if (dir.empty()) return;
  std::error_code ec;
  // create_directories makes parents as well, so "C/WINDOWS/SYSTEM" also creates C and C/WINDOWS.
  // Errors are ignored; a root that could not be made later answers DRIVE_NO_ROOT_DIR.
  for (const char* sub : {"A", "C/WINDOWS/SYSTEM", "C/TEMP", "C/PX4100", "D"}) fs::create_directories(dir / sub, ec);
  // Files are written only after their folders exist; a write into a missing folder would fail and
  // be logged.
  writeIfMissing(dir / "C/WINDOWS/WIN.INI", defaultWinIni());
  writeIfMissing(dir / "C/WINDOWS/SYSTEM.INI", defaultSystemIni());
  writeIfMissing(dir / "C/CONFIG.SYS", defaultConfigSys());
  writeIfMissing(dir / "C/AUTOEXEC.BAT", crlf({"@ECHO OFF", "PROMPT $p$g", "PATH C:\\WINDOWS;C:\\WINDOWS\\SYSTEM", "SET TEMP=C:\\TEMP"}));
  // Forces the table into existence before the cache is dropped.
  state();  // the default drive table
  // Drops cached listings so the folders and files just created are seen.
  invalidateDirectoryCache();
}

// The slot gets a fresh Drive, so media, read-only, cdrom, caps, budget and label go back to their
// defaults. Settings made on an earlier mapping of the letter are lost. The returned reference
// points into the table slot.
Drive& mapDrive(char letter, const fs::path& folder, UINT type) {
  const int slot = slotOf(letter);
  // Only A..Z in either case; anything else throws before any folder is made.
  if (slot < 0) throw std::invalid_argument("drive letter out of range");
  std::error_code ec;
  // Errors are ignored: a folder that could not be made leaves the drive mapped, and GetDriveType
  // then answers DRIVE_NO_ROOT_DIR.
  fs::create_directories(folder, ec);
  Drive drive;
  // Stored upper-case whatever case was passed: 'd' fills slot 3 as 'D'.
  drive.letter = static_cast<char>('A' + slot);
  // One spelling of the folder, with no closing separator ("/x/" and "/x/." are "/x"): the
  // listing cache joins folder names onto it.
  fs::path normal = folder.lexically_normal();
  // A root such as "/" has no relative path and is kept as it is; "/x/" has a relative path but an
  // empty filename, so parent_path gives "/x".
  if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();
  drive.folder = normal;
  drive.type = type;
  auto& entry = state().drives[static_cast<std::size_t>(slot)];
  entry = drive;
  invalidateDirectoryCache();
  return *entry;
}

void unmapDrive(char letter) {
  const int slot = slotOf(letter);
  // An out-of-range letter is ignored.
  if (slot >= 0) state().drives[static_cast<std::size_t>(slot)].reset();
}

Drive* findDrive(char letter) {
  const int slot = slotOf(letter);
  if (slot < 0) return nullptr;
  auto& entry = state().drives[static_cast<std::size_t>(slot)];
  // The pointer goes straight into the table slot, so changes through it change the drive.
  return entry ? &*entry : nullptr;
}

// Letters come out in slot order, so the list is sorted from A to Z.
std::vector<char> mappedDrives() {
  std::vector<char> letters;
  for (const auto& d : state().drives) {
    if (d) letters.push_back(d->letter);
  }
  return letters;
}

void setDriveMedia(char letter, bool present) {
  if (Drive* d = findDrive(letter)) {
    // Media decides what listings show, so cached ones are dropped. An unmapped letter does
    // nothing.
    d->media = present;
    invalidateDirectoryCache();
  }
}

void setDriveReadOnly(char letter, bool readOnly) {
  // No cache drop: read-only status is checked by each write call (fileio::writableDrive), not
  // cached.
  if (Drive* d = findDrive(letter)) d->readOnly = readOnly;
}

void setDriveFreeSpace(char letter, std::optional<std::uint64_t> bytes) {
  // fileio::write lowers this figure as files grow, and fileio's releaseSpace raises it when space
  // is given back.
  if (Drive* d = findDrive(letter)) d->freeBytes = bytes;
}

void setDriveWriteFailAfter(char letter, std::optional<std::uint64_t> bytes) {
  // fileio::write subtracts every byte it lands; once the budget reaches 0, further writes land
  // nothing.
  if (Drive* d = findDrive(letter)) d->writableBytes = bytes;
}

bool setFileReadOnly(std::string_view dosPath, bool readOnly) {
  // Works on the host permission bits of the resolved file; fileio::isReadOnlyFile reads back the
  // owner write bit.
  const DosPath p = resolveDosPath(dosPath);
  if (p.error != 0 || !p.exists || p.isDirectory) return false;
  struct stat st {};
  if (::stat(p.host.c_str(), &st) != 0) return false;
  const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
  // Setting read-only clears the write bits for owner, group and others; clearing it restores only
  // the owner's, which is the bit isReadOnlyFile checks. For example, 0644 becomes 0444 and then
  // 0644 again.
  const mode_t mode = readOnly ? (st.st_mode & ~writeBits) : (st.st_mode | S_IWUSR);
  // Masks away the file-type bits of st_mode, keeping the permission and special bits.
  return ::chmod(p.host.c_str(), mode & 07777) == 0;
}

std::uint64_t driveFreeBytes(char letter) {
  const Drive* d = findDrive(letter);
  if (d == nullptr || !d->media || d->readOnly) return 0;
  // A size set for the drive is the machine's own figure, whatever the host has left.
  if (d->freeBytes) return *d->freeBytes;
  std::error_code ec;
  // With an error code, space does not throw; a host error reports 0 free bytes.
  const auto space = fs::space(d->folder, ec);
  return ec ? 0 : space.available;
}

std::string windowsDirectory() { return state().windowsDir; }
std::string systemDirectory() { return state().systemDir; }
void setWindowsDirectory(std::string dosPath) { state().windowsDir = std::move(dosPath); }
void setSystemDirectory(std::string dosPath) { state().systemDir = std::move(dosPath); }

}  // namespace px

UINT GetDriveType(int drive) {
  // drive 0..25 maps to 'A'..'Z'; anything outside answers DRIVE_UNKNOWN without a lookup.
  if (drive < 0 || drive > 25) return DRIVE_UNKNOWN;
  const px::Drive* d = px::findDrive(static_cast<char>('A' + drive));
  if (d == nullptr) return DRIVE_UNKNOWN;
  std::error_code ec;
  // Checked on every call, so a root folder removed on the host after mapping turns the answer
  // into DRIVE_NO_ROOT_DIR.
  if (!std::filesystem::is_directory(d->folder, ec)) return DRIVE_NO_ROOT_DIR;
  // The cdrom flag overrides the stored type.
  return d->cdrom ? DRIVE_REMOTE : d->type;
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return px::copyDirectoryTo(px::windowsDirectory(), buffer, size); }

UINT GetSystemDirectory(LPSTR buffer, UINT size) { return px::copyDirectoryTo(px::systemDirectory(), buffer, size); }
