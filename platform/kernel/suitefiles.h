// The files the suite puts into a machine (module files, the programs' data files such as
// skins) are written only when missing, or when the suite's own version changed and nobody
// edited the file since the suite wrote it: a record beside the drives keeps a digest of
// what the suite last wrote to each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>

namespace px {

class SuiteFileRecord {
 public:
  // Reads the record of the machine in `machineDir` (none yet: empty).
  explicit SuiteFileRecord(std::filesystem::path machineDir);

  // Writes `bytes` to `host` unless the file is there and is not what the suite last wrote
  // (a user's edit). The file is replaced whole or left as it was. True when the file now
  // holds `bytes`.
  bool install(const std::filesystem::path& host, std::span<const std::uint8_t> bytes);
  // Saves the record (at the end of an installation) through a temporary file and a rename;
  // false when it could not be written (the record on disk is then as it was).
  [[nodiscard]] bool save() const;

  static std::uint64_t digest(std::span<const std::uint8_t> bytes);

 private:
  std::string key(const std::filesystem::path& host) const;

  std::filesystem::path file_;
  std::filesystem::path machineDir_;
  std::map<std::string, std::uint64_t> written_;
};

}  // namespace px
