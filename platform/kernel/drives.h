// The machine's virtual drives: letters A..Z mapped to host folders of the machine directory
// (`C/` is C:), each with a type, media, a free-space cap and a write-fail-after-N-bytes
// budget, so that "disk full", "write-protected" and "not ready" paths can be tested.
//
// The default machine: A: removable (folder A/), C: fixed (folder C/), D: CD-ROM (folder D/,
// reported as remote, read-only). setupMachineDrives() creates C:\WINDOWS with WIN.INI and
// SYSTEM.INI, C:\WINDOWS\SYSTEM, C:\CONFIG.SYS, C:\AUTOEXEC.BAT, C:\TEMP and the programs'
// directory C:\PX4100, leaving whatever already exists alone.
#pragma once

#include "platform/core/types.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// GetDriveType results (Win16).
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;

namespace px {

struct Drive {
  char letter = 'C';
  std::filesystem::path folder;                 // host folder of the drive's root
  UINT type = DRIVE_FIXED;                      // what GetDriveType answers
  bool cdrom = false;                           // a CD-ROM drive (type DRIVE_REMOTE)
  bool media = true;                            // false: every access fails "not ready"
  bool readOnly = false;                        // every write, create, delete, rename refused
  std::optional<std::uint64_t> freeBytes;       // free space set for the drive: consumed as files grow
  std::optional<std::uint64_t> writableBytes;   // write-fail-after-N: bytes writes may still put
  std::string label;
};

// Creates the default layout of the current machine's directory where missing (idempotent)
// and makes sure the default drives are mapped.
void setupMachineDrives();

// --- Drive table (tests and front ends) ---
// Maps `letter` to a host folder (replacing any mapping). The folder is made when missing.
Drive& mapDrive(char letter, const std::filesystem::path& folder, UINT type);
void unmapDrive(char letter);
// The drive of a letter (either case), nullptr when unmapped.
Drive* findDrive(char letter);
std::vector<char> mappedDrives();

void setDriveMedia(char letter, bool present);
void setDriveReadOnly(char letter, bool readOnly);
// nullopt removes the cap / budget.
void setDriveFreeSpace(char letter, std::optional<std::uint64_t> bytes);
void setDriveWriteFailAfter(char letter, std::optional<std::uint64_t> bytes);
// Marks an existing file read-only (host write permission removed) or writable again.
// False when the path does not name an existing file.
bool setFileReadOnly(std::string_view dosPath, bool readOnly);

// Free bytes of a drive: the free space set for it, else the host's free space; 0 for an
// unmapped, read-only or not-ready drive.
std::uint64_t driveFreeBytes(char letter);

// The Windows and system directories as DOS paths ("C:\WINDOWS", "C:\WINDOWS\SYSTEM").
std::string windowsDirectory();
std::string systemDirectory();
void setWindowsDirectory(std::string dosPath);
void setSystemDirectory(std::string dosPath);

// The default content of a fresh WIN.INI, SYSTEM.INI and CONFIG.SYS (CR LF lines).
std::string defaultWinIni();
std::string defaultSystemIni();
std::string defaultConfigSys();

}  // namespace px

// --- Win16 API ---
// `drive`: 0 = A, 1 = B, ... Unmapped: DRIVE_UNKNOWN; mapped without its folder:
// DRIVE_NO_ROOT_DIR; a CD-ROM answers DRIVE_REMOTE.
UINT GetDriveType(int drive);
// Copy the directory (no trailing backslash) and return its length; when `size` is too small
// the buffer is left alone and the size needed (with the NUL) is returned.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);
