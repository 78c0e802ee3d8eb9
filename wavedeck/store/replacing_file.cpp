/*
 * Writes a file beside its target under a fresh temporary name and moves it over the target only
 * on commit. The constructor picks the name and opens it, commit() closes it and replaces the
 * target, and discard(), also run by the destructor, closes and deletes any temporary file that
 * was not committed.
 */
#include "wavedeck/store/replacing_file.h"

#include "platform/common/common.h"
#include "platform/kernel/files.h"

#include <cstdio>
#include <vector>

namespace wavedeck {

namespace {

constexpr unsigned kNameTries = 0x1000;
constexpr std::size_t kMaxPathChars = 127;

bool exists(const std::string& path) {
  OFSTRUCT of;
  return OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

// The directory part of `target` ("" for a bare name: the current directory).
std::string directoryOf(LPCSTR target) {
  char directory[144] = {};
  GetPathParts(target, nullptr, directory);
  return directory;
}

}  // namespace

ReplacingFile::ReplacingFile(LPCSTR target) : target_(target ? target : "") {
  if (target_.empty()) return;
  const std::string directory = directoryOf(target);
  // Names run from ~WDS0001.TMP to ~WDS0FFF.TMP; every candidate has the same length.
  for (unsigned n = 1; n < kNameTries; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "~WDS%04X.TMP", n);
    const std::string candidate = directory + name;
    // Since the names are all the same length, a path too long here is too long for every later
    // name as well.
    if (candidate.size() > kMaxPathChars) return;
    if (exists(candidate)) continue;
    std::vector<char> path(candidate.begin(), candidate.end());
    path.push_back('\0');
    file_ = mmioOpen(path.data(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    if (file_ != 0) temporary_ = candidate;
    // Only the first free name is tried, so a failed create leaves opened() false.
    return;
  }
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
  if (file_ != 0) mmioClose(file_, 0);
  file_ = 0;
  if (!temporary_.empty()) {
    OFSTRUCT of;
    OpenFile(temporary_.c_str(), &of, OF_DELETE);
  }
  temporary_.clear();
}

bool ReplacingFile::commit() {
  if (file_ == 0) return false;
  const UINT closed = mmioClose(file_, 0);
  // The handle is zeroed first so that discard() cannot close it a second time.
  file_ = 0;
  if (closed != 0 || !pxReplaceFile(temporary_.c_str(), target_.c_str())) {
    discard();
    return false;
  }
  // The temporary file is now the target, so the destructor must not delete it.
  temporary_.clear();
  return true;
}

}  // namespace wavedeck
