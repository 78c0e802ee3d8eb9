/*
 * Helpers for the database tests: each C:\WINDOWS name maps to a host file under the machine
 * folder. Those files are read and written raw through streams, or built and queried by running
 * the python3 peer script through the shell, with every argument single-quoted. recordJson and
 * tracksOf turn the same m:s.f triples into the peer's JSON and into the drive's track table. That
 * way one list can describe both the stored disc and the disc in the drive.
 */
#include "discdeck/database/tests/db_fixture.h"
#include "platform/testing/fixture.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace discdeck::db::testing {

namespace {

std::filesystem::path peerScript() { return px::testing::sourcePath("discdeck/database/tests/cddb_peer.py"); }

// The system interpreter when there is one (a version manager's shim costs seconds a call).
std::string python() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Quotes for the shell by turning each ' into '\'' (close, escaped quote, reopen), so it's becomes
// 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

void DiscDbTest::SetUp() {
  MachineTest::SetUp();
  peerReady_ = px::testing::requireTool("python3");
}

void DiscDbTest::build(const std::string& name, const std::string& json) {
  const auto spec = machineDir() / "spec.json";
  // The temporary stream closes at the end of this statement, so spec.json is complete before the
  // peer runs. Each call overwrites it.
  std::ofstream(spec) << json;
  const std::string command = python() + " " + quoted(peerScript()) + " build " + quoted(windowsFile(name)) + " " + quoted(spec);
  // A non-zero exit fails the test and prints the JSON. ASSERT only returns from build, so the
  // caller carries on.
  ASSERT_EQ(std::system(command.c_str()), 0) << json;
}

std::string DiscDbTest::query(const std::string& name, const std::string& expression) {
  const std::string command = python() + " " + quoted(peerScript()) + " query " + quoted(windowsFile(name)) + " " + quoted(expression);
  // Stays empty when the pipe cannot be opened, so a failed query compares unequal to any expected
  // text.
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk{};
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) out += chunk.data();
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::vector<std::uint8_t> DiscDbTest::bytes(const std::string& name) const {
  std::ifstream in(windowsFile(name), std::ios::binary);
  // A missing file reads as an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DiscDbTest::writeBytes(const std::string& name, const std::vector<std::uint8_t>& data) const {
  std::ofstream out(windowsFile(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string DiscDbTest::keptAfter(const std::vector<std::uint8_t>& file, std::size_t from) {
  if (file.size() <= from) return "";
  // Six header bytes go before the bytes after `from` so the peer reads them as a database of
  // their own. The result is "not whole" unless the records end exactly at the file's end, and
  // TAIL.DB is removed afterwards.
  std::vector<std::uint8_t> tail = {0x00, 0x00, 0x00, 0x00, 0xEC, 0xEC};
  tail.insert(tail.end(), file.begin() + static_cast<std::ptrdiff_t>(from), file.end());
  writeBytes("TAIL.DB", tail);
  const std::string titles =
      query("TAIL.DB", "','.join(r['title'] for r in d['records']) if d['end'] == d['size'] else 'not whole'");
  std::filesystem::remove(windowsFile("TAIL.DB"));
  return titles;
}

std::string recordJson(const std::string& title, const std::vector<std::array<int, 3>>& lengths, const std::string& extra) {
  std::string json = "{\"title\": \"" + title + "\", \"tracks\": [";
  for (std::size_t t = 0; t < lengths.size(); ++t) {
    if (t != 0) json += ", ";
    json += "[" + std::to_string(lengths[t][0]) + ", " + std::to_string(lengths[t][1]) + ", " +
            std::to_string(lengths[t][2]) + ", \"Track " + std::to_string(t + 1) + "\"]";
  }
  json += "]";
  if (!extra.empty()) json += ", " + extra;
  return json + "}";
}

std::vector<TrackEntry> tracksOf(const std::vector<std::array<int, 3>>& lengths) {
  std::vector<TrackEntry> tracks;
  for (const auto& [m, s, f] : lengths) {
    TrackEntry track;
    // Packs minutes in the low byte, seconds in the next and frames in the third. For example {3,
    // 1, 10} gives 3 + 256 + 655360 = 655619. Only Length is set.
    track.Length = static_cast<DWORD>(m | (s << 8) | (f << 16));
    tracks.push_back(track);
  }
  return tracks;
}

}  // namespace discdeck::db::testing
