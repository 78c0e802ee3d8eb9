// The aliases a machine has handed out, kept in the machine folder as a real drive keeps a
// file's short name in its directory: an alias stays with its file from run to run, and a new
// file never takes one an existing file holds. One small record per host folder that has
// aliases, in the machine folder's "short-names" folder; a record is written whole to a
// temporary file and then put in place, and one that is damaged or missing counts as none.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <unordered_set>

namespace px {

class AliasRecords {
 public:
  // Records below `machineDir` (empty: nothing is kept).
  explicit AliasRecords(std::filesystem::path machineDir);

  // The aliases recorded for a host folder (its host path): host name -> alias (empty when
  // none is recorded or the record is damaged).
  std::map<std::string, std::string> read(const std::string& folder);
  // Records a folder's aliases (none: drops its record). False when it could not be kept.
  bool write(const std::string& folder, const std::map<std::string, std::string>& aliases);

 private:
  std::string keyOf(const std::string& folder) const;
  // The name of the record file of a folder's key, in the records' folder.
  static std::string fileNameOf(const std::string& key);
  // Which records exist, read from the host once.
  const std::unordered_set<std::string>& present();

  std::filesystem::path workingDir_;  // relative folders are taken from here
  std::filesystem::path machineDir_;  // whole and normal
  std::filesystem::path dir_;
  bool listed_ = false;
  std::unordered_set<std::string> present_;  // record file names
};

}  // namespace px
