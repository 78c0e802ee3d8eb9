// One run to a machine folder: a run holds a lock on the file pxrun.lock in the folder for its
// whole life, so a second run on the same folder finds it in use instead of making a second PC
// over the same files. The lock belongs to the open file, so the system lets it go however the
// process ends (a crash or kill -9 included); while it is held the file keeps the holder's
// process id for the message of a run that finds the folder in use, and a run that ends leaves
// it empty.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace px::frontend {

// The machine folder is in use by another run (or cannot be locked at all).
class MachineInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MachineLock {
 public:
  // The lock file's name in the machine folder.
  static constexpr const char* kFileName = "pxrun.lock";

  // Takes the lock on the existing folder `machineDir` without waiting. Throws MachineInUse
  // naming the process that holds it; then nothing in the folder was changed.
  explicit MachineLock(const std::filesystem::path& machineDir);
  ~MachineLock();
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace px::frontend
