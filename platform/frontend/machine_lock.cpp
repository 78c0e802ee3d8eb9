#include "platform/frontend/machine_lock.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace px::frontend {

namespace {

std::string readHolder(int fd) {
  char text[32] = {};
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  std::string pid(text, got > 0 ? static_cast<std::size_t>(got) : 0);
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid;
}

// "process 1234 (pxrun)": the holder as the system names it, while it still runs.
std::string describeHolder(const std::string& pid) {
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return "another process";
  std::ifstream comm("/proc/" + pid + "/comm");
  std::string name;
  std::getline(comm, name);
  return "process " + pid + (name.empty() ? "" : " (" + name + ")");
}

void writeHolder(int fd) {
  const std::string pid = std::to_string(getpid()) + "\n";
  // The id is only for the message of a run that finds the folder in use: a lock whose id
  // could not be written holds all the same.
  if (ftruncate(fd, 0) != 0) return;
  [[maybe_unused]] const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
}

}  // namespace

MachineLock::MachineLock(const std::filesystem::path& machineDir) {
  const std::filesystem::path file = machineDir / kFileName;
  fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0)
    throw MachineInUse("cannot lock the machine folder " + machineDir.string() + ": " + file.string() + ": " +
                       std::strerror(errno));
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    writeHolder(fd_);
    return;
  }
  const int error = errno;
  const std::string holder = error == EWOULDBLOCK ? describeHolder(readHolder(fd_)) : "";
  close(fd_);
  fd_ = -1;
  if (error != EWOULDBLOCK)
    throw MachineInUse("cannot lock the machine folder " + machineDir.string() + ": " + std::strerror(error));
  throw MachineInUse("the machine folder " + machineDir.string() + " is in use by " + holder +
                     ": one run at a time works on a machine; end that run first, or give this one "
                     "another folder with --machine DIR");
}

MachineLock::~MachineLock() {
  if (fd_ < 0) return;
  // A run that ends leaves the file empty, so machines that ran the same steps stay alike; one
  // that is killed leaves its id behind, which the next run overwrites.
  [[maybe_unused]] const int emptied = ftruncate(fd_, 0);
  close(fd_);
}

}  // namespace px::frontend
