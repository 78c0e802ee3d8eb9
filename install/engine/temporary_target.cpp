/*
 * Finds a free temporary name beside the target and has a caller-supplied function create it.
 * Later it either renames that file onto the target or deletes it. made tries "~INS0000.TMP"
 * upward and goes to the next number only after a create that failed with EEXIST. done_ marks a
 * temporary file that no longer needs deleting, because it was committed or moved from.
 */
#include "install/engine/temporary_target.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/files.h"

#include <cerrno>
#include <cstdio>

namespace install::engine {

namespace {

// One name for each four-digit hex number that %04X gives, 0000 to FFFF.
constexpr unsigned kMaxTemporaryNames = 0x10000;

std::string temporaryName(const std::string& directory, unsigned number) {
  char name[16];
  // "~INS", four hex digits and ".TMP" make 12 characters plus the terminator, within the 16
  // available.
  std::snprintf(name, sizeof name, "~INS%04X.TMP", number);
  return directory + name;
}

}  // namespace

std::string DirectoryOf(std::string_view path) {
  // The last backslash or colon ends the directory: "C:A.TXT" gives "C:" and "A.TXT" gives "".
  const std::size_t last = path.find_last_of("\\:");
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

bool StaysInsideDirectory(std::string_view name) {
  if (name.empty() || name.front() == '\\' || name.front() == '/') return false;
  if (name.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The <= bound makes the piece after the last separator (or the whole name, when find gives npos
  // and min clamps it) be checked too. Example: "SUB\..\X" has the pieces "SUB", ".." and "X", so
  // the result is false.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("\\/", start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<TemporaryTarget> TemporaryTarget::made(std::string_view target_path,
                                                     const std::function<bool(const std::string& path)>& make) {
  const std::string directory = DirectoryOf(target_path);
  for (unsigned number = 0; number < kMaxTemporaryNames; ++number) {
    std::string candidate = temporaryName(directory, number);
    // Cleared so that a make failing without setting errno ends the search rather than reading a
    // stale EEXIST.
    errno = 0;
    if (make(candidate)) return TemporaryTarget(std::move(candidate), std::string(target_path));
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<TemporaryTarget> TemporaryTarget::openedIn(profile::FileSlots& slots, std::string_view target_path,
                                                         int& slot) {
  // Starts at kNoSlot, so a caller that gets nothing back never sees an old slot number.
  slot = profile::kNoSlot;
  return made(target_path, [&slots, &slot](const std::string& path) {
    slot = slots.OpenFileSlot(path, profile::SlotMode::CreateNew);
    return slot != profile::kNoSlot;
  });
}

TemporaryTarget::TemporaryTarget(TemporaryTarget&& other) noexcept
    : temporary_path_(std::move(other.temporary_path_)), target_path_(std::move(other.target_path_)), done_(other.done_) {
  // The moved-from object is marked done, so its destructor deletes nothing.
  other.done_ = true;
}

TemporaryTarget::~TemporaryTarget() {
  if (!done_) px::dos::remove(temporary_path_.c_str());
}

bool TemporaryTarget::commit() {
  if (done_) return false;
  // On failure done_ stays false, so the destructor deletes the temporary file.
  if (!pxReplaceFile(temporary_path_.c_str(), target_path_.c_str())) return false;
  done_ = true;
  return true;
}

bool TemporaryTarget::commitAsNew() {
  if (done_) return false;
  // A DOS rename never replaces an existing file.
  if (px::dos::rename(temporary_path_.c_str(), target_path_.c_str()) != 0) return false;
  done_ = true;
  return true;
}

}  // namespace install::engine
