/*
 * Decides, for each file the suite installs, whether it may be written. It compares FNV-1a digests
 * of the wanted bytes, the bytes on disk, and the bytes last written. Those last digests live in a
 * text record in the machine folder. The constructor loads the record, install reads and updates
 * it in memory, and only save writes it back.
 */
#include "platform/kernel/suitefiles.h"

#include "platform/core/hostfile.h"
#include "platform/core/textlines.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace px {

namespace {

constexpr const char* kRecordName = "suite-files.txt";
constexpr const char* kTempSuffix = ".$$$";

// The whole of a regular file in one read (empty when it cannot be read).
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  // Opening at the end lets tellg give the size; a failed open and an empty file both give no
  // bytes, so they share a digest.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  if (size <= 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // Shrinks the vector to what was actually read, in case the read came up short.
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// A suite file replaced whole or not at all: a half-written file would read as the user's edit
// and never be updated again.
bool writeBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The bytes are written to the path plus ".$$$" first; an empty result from replaceHostFile
  // counts as success.
  return replaceHostFile(file, file.string() + kTempSuffix, text).empty();
}

}  // namespace

SuiteFileRecord::SuiteFileRecord(std::filesystem::path machineDir) : machineDir_(std::move(machineDir)) {
  if (machineDir_.empty()) return;  // no machine folder: nothing is kept
  file_ = machineDir_ / kRecordName;
  const std::string text = readHostFile(file_).value_or("");
  for (const std::string_view line : text::lineTexts(text)) {
    std::istringstream fields{std::string(line)};
    std::uint64_t digest = 0;
    std::string path;
    // Each line holds a hex digest, blanks, then the key to the end of the line, so keys may hold
    // spaces. Lines that do not parse are skipped, and a later line for the same key wins.
    if (fields >> std::hex >> digest && std::getline(fields >> std::ws, path)) written_[path] = digest;
  }
}

std::uint64_t SuiteFileRecord::digest(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::string SuiteFileRecord::key(const std::filesystem::path& host) const {
  // Keys are relative to the machine folder and use '/' separators, so the record does not depend
  // on where that folder sits.
  return host.lexically_relative(machineDir_).generic_string();
}

bool SuiteFileRecord::install(const std::filesystem::path& host, std::span<const std::uint8_t> bytes) {
  const std::string k = key(host);
  const std::uint64_t wanted = digest(bytes);
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(host, ec);
  if (std::filesystem::exists(status)) {
    // A directory or other non-regular file digests as empty bytes.
    const std::uint64_t present = digest(std::filesystem::is_regular_file(status) ? readBytes(host) : std::vector<std::uint8_t>{});
    if (present == wanted) {
      written_[k] = wanted;
      return true;
    }
    const auto last = written_.find(k);
    if (last == written_.end() || last->second != present) return false;  // edited by the user
  }
  if (!writeBytes(host, bytes)) return false;
  written_[k] = wanted;
  return true;
}

bool SuiteFileRecord::save() const {
  if (file_.empty()) return true;
  std::ostringstream text;
  for (const auto& [path, digest] : written_) text << std::hex << digest << ' ' << path << '\n';
  return replaceHostFile(file_, file_.string() + kTempSuffix, text.str()).empty();
}

}  // namespace px
