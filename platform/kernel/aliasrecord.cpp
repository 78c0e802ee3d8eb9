#include "platform/kernel/aliasrecord.h"

#include "platform/core/hostfile.h"
#include "platform/core/textlines.h"
#include "platform/kernel/shortnames.h"
#include "platform/kernel/suitefiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <vector>
#include <system_error>

namespace px {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordFolder = "short-names";
constexpr const char* kHeading = "PX short names 1";

// A name a record line can hold: no line end in it.
bool recordable(const std::string& hostName) { return hostName.find_first_of("\r\n") == std::string::npos; }

// The aliases of a record's text for `key`; false when the text is not a whole, well-formed
// record of that folder. Its lines may end in CR, LF or CR LF, as any text the platform reads.
bool parseRecord(const std::string& text, const std::string& key, std::map<std::string, std::string>& out) {
  const std::vector<std::string_view> lines = text::lineTexts(text);
  if (lines.size() < 3 || lines[0] != kHeading || lines[1] != key) return false;
  std::set<std::string> aliases;
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    std::string alias(line.substr(0, tab));
    std::string hostName(line.substr(tab + 1));
    if (hostName.empty() || !shortnames::isValid83(alias) || alias.find('~') == std::string::npos) return false;
    if (!aliases.insert(alias).second || !out.emplace(std::move(hostName), std::move(alias)).second) return false;
  }
  // The last line counts the names: a record cut short is found out.
  return lines.back() == "end " + std::to_string(out.size());
}

// True when `path` is whole (from the root) and normal: no empty, "." or ".." part and no
// '/' at its end, as the drives' folders and the folders below them are named.
bool wholeAndNormal(std::string_view path) {
  if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t next = std::min(path.find('/', at + 1), path.size());
    const std::string_view part = path.substr(at + 1, next - at - 1);
    if (part.empty() || part == "." || part == "..") return false;
    at = next;
  }
  return true;
}

}  // namespace

AliasRecords::AliasRecords(fs::path machineDir) {
  if (machineDir.empty()) return;
  std::error_code ec;
  workingDir_ = fs::current_path(ec);
  machineDir_ = (workingDir_ / machineDir).lexically_normal();
  dir_ = machineDir_ / kRecordFolder;
}

std::string AliasRecords::keyOf(const std::string& folder) const {
  // A folder of the machine is named from the machine folder, so a machine folder moved
  // elsewhere keeps its aliases; any other by its whole path. A folder named whole and normal
  // (every folder a listing reads, when the machine folder is named so) needs only its text
  // compared.
  const std::string& text = folder;
  const std::string& machineText = machineDir_.native();
  if (wholeAndNormal(text) && wholeAndNormal(machineText)) {
    if (text.size() > machineText.size() && text[machineText.size()] == '/' && text.starts_with(machineText))
      return text.substr(machineText.size() + 1);
    if (text != machineText) return text;
  }
  const fs::path whole = (workingDir_ / folder).lexically_normal();
  const fs::path inside = whole.lexically_relative(machineDir_);
  if (!inside.empty() && *inside.begin() != "..") return inside.generic_string();
  return whole.generic_string();
}

std::string AliasRecords::fileNameOf(const std::string& key) {
  // The key's digest in 16 lower-case hex digits, then ".txt".
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::uint64_t digest = SuiteFileRecord::digest(std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
  std::string name(16, '0');
  for (std::size_t i = name.size(); i-- > 0; digest >>= 4) name[i] = kDigits[digest & 0xF];
  return name + ".txt";
}

const std::unordered_set<std::string>& AliasRecords::present() {
  if (listed_) return present_;
  listed_ = true;
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec))
    present_.insert(it->path().filename().string());
  return present_;
}

std::map<std::string, std::string> AliasRecords::read(const std::string& folder) {
  std::map<std::string, std::string> aliases;
  if (dir_.empty() || present().empty()) return aliases;
  const std::string key = keyOf(folder);
  const std::string fileName = fileNameOf(key);
  if (present().count(fileName) == 0) return aliases;
  const std::optional<std::string> text = readHostFile(dir_ / fileName);
  if (!text || !parseRecord(*text, key, aliases)) aliases.clear();
  return aliases;
}

bool AliasRecords::write(const std::string& folder, const std::map<std::string, std::string>& aliases) {
  if (dir_.empty()) return false;
  const std::string key = keyOf(folder);
  const std::string fileName = fileNameOf(key);
  const fs::path file = dir_ / fileName;
  std::error_code ec;
  if (aliases.empty()) {
    if (present().count(fileName) == 0) return true;
    fs::remove(file, ec);
    present_.erase(fileName);
    return !ec;
  }
  std::string text = std::string(kHeading) + "\n" + key + "\n";
  std::size_t kept = 0;
  for (const auto& [hostName, alias] : aliases) {
    if (!recordable(hostName)) continue;
    text += alias + "\t" + hostName + "\n";
    ++kept;
  }
  text += "end " + std::to_string(kept) + "\n";
  present();
  fs::create_directories(dir_, ec);
  if (!replaceHostFile(file, fs::path(file).concat(".new"), text).empty()) return false;
  present_.insert(fileName);
  return true;
}

}  // namespace px
