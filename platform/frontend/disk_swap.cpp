#include "platform/frontend/disk_swap.h"

#include "platform/frontend/session.h"
#include "platform/hw/cdrom.h"
#include "platform/kernel/drives.h"

#include <algorithm>
#include <cctype>

namespace px::frontend {

bool isSwapDiskChord(std::string_view chord) {
  return std::ranges::equal(chord, kSwapDiskChord, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

std::string Session::swapDisk() {
  if (diskSets_.empty()) return "no drive has a disk set (--drive A=DIR1,DIR2,...)";
  DiskSet& set = diskSets_.front();
  set.current = (set.current + 1) % set.disks.size();
  mapDrive(set.letter, set.disks[set.current], DRIVE_REMOVABLE);
  return "";
}

std::string Session::diskSetNote() const {
  if (diskSets_.empty()) return "";
  const DiskSet& set = diskSets_.front();
  return std::string(1, set.letter) + ": disk " + std::to_string(set.current + 1) + " of " +
         std::to_string(set.disks.size());
}

bool Session::pressSwapKey() {
  hw::CdromDrive& drive = hw::cdromDrive();
  if (drive.doorOpen()) {
    drive.closeDoor();
    // A disc taken out of the tray (a script's eject) is replaced by the one the run started with.
    if (!drive.disc() && config_.cd) {
      try {
        drive.insert(*config_.cd);
      } catch (const hw::MediaError&) {
        // The sheet changed since the start and is no disc now: the drive stays empty.
      }
    }
    return true;
  }
  return !diskSetNote().empty() && swapDisk().empty();
}

std::string Session::swapKeyNote() const {
  const std::string key(kSwapDiskKeyName);
  if (hw::cdromDrive().doorOpen()) return "CD tray open (" + key + ": close it)";
  const std::string disk = diskSetNote();
  return disk.empty() ? "" : disk + " (" + key + ": next disk)";
}

}  // namespace px::frontend
