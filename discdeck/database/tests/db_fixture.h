// The database tests' machine: CD.DB and its neighbours in C:\WINDOWS, made and read back by
// the independent python3 peer (cddb_peer.py beside this file).
#pragma once

#include "discdeck/database/disc_db.h"

#include "platform/testing/fixture.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace discdeck::db::testing {

class DiscDbTest : public px::testing::MachineTest {
 protected:
  void SetUp() override;

  static DbPaths paths() {
    return {"C:\\WINDOWS\\CD.DB", "C:\\WINDOWS\\CD.BAK", "C:\\WINDOWS\\CD.TMP", "C:\\WINDOWS\\CD.BAD"};
  }
  // The host file of a name in C:\WINDOWS ("CD.DB").
  std::filesystem::path windowsFile(const std::string& name) const { return hostPath("C/WINDOWS/" + name); }
  bool exists(const std::string& name) const { return std::filesystem::exists(windowsFile(name)); }

  // Writes C:\WINDOWS\<name> as the peer builds it from a JSON description.
  void build(const std::string& name, const std::string& json);
  // The value of a Python expression over the peer's reading of C:\WINDOWS\<name> ("d").
  std::string query(const std::string& name, const std::string& expression);
  std::vector<std::uint8_t> bytes(const std::string& name) const;
  void writeBytes(const std::string& name, const std::vector<std::uint8_t>& data) const;

  // The titles of the records in `file` after its first `from` bytes, as the peer reads them
  // under a header of their own, joined by commas ("" when there are none).
  std::string keptAfter(const std::vector<std::uint8_t>& file, std::size_t from);

  bool peerReady_ = false;
};

// A JSON record for the peer: n tracks of m:s.f with descriptions "Track <t>".
std::string recordJson(const std::string& title, const std::vector<std::array<int, 3>>& lengths,
                       const std::string& extra = "");

// Track tables as the drive reports them.
std::vector<TrackEntry> tracksOf(const std::vector<std::array<int, 3>>& lengths);

}  // namespace discdeck::db::testing
