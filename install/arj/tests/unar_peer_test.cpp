// A second, independent extractor (unar) agrees with ours on archives made by Debian's arj.
#include "install/arj/arj_extractor.h"
#include "install/arj/host_files.h"
#include "install/arj/tests/archive_builder.h"
#include "install/arj/tests/peer_files.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace install::arj {
namespace {

using namespace install::arj::testing;

// Only the machine directory from the fixture is used; the test adds no state of its own.
class UnarPeerTest : public px::testing::MachineTest {};

TEST_F(UnarPeerTest, UnarExtractsTheSameBytesAsWeDoForEveryMethod) {
  // When either tool is missing, the body stops here and nothing below runs.
  if (!px::testing::requireTool("arj") || !px::testing::requireTool("unar")) return;
  const std::filesystem::path dir = machineDir();
  // A long compressible text, incompressible random bytes and a 100-byte text, so each method
  // meets long matches, mostly literals and a tiny member.
  const std::map<std::string, std::vector<BYTE>> files = {
      {"text.txt", compressibleText(60000, 7)},
      {"noise.bin", randomBytes(30000)},
      {"small.txt", compressibleText(100, 8)},
  };
  for (const auto& [name, bytes] : files) writeFile(dir / name, bytes);
  HostFiles host;
  // Each arj -m method from 0 to 4 builds its own archive and unar directory, so one method's
  // output never meets another's.
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE("method " + std::to_string(method));
    const std::string archive = "u" + std::to_string(method) + ".arj";
    const std::string unarDir = "unar" + std::to_string(method);
    ASSERT_EQ(runIn(dir, "arj a -y -m" + std::to_string(method) + " " + archive + " text.txt noise.bin small.txt"), 0);
    // -o gives unar its own directory, -D keeps it from adding an enclosing folder and -f
    // overwrites, so each member lands at unarDir/name.
    ASSERT_EQ(runIn(dir, "unar -q -f -D -o " + unarDir + " " + archive), 0);
    for (const auto& [name, original] : files) {
      SCOPED_TRACE(name);
      CopyProgress progress;
      ArjExtractor extractor(host, progress);
      const std::string ours = "ours-" + std::to_string(method) + "-" + name;
      // Each member is pulled by name from the archive into a file named per method and member.
      ASSERT_EQ(extractor.ExtractArchive((dir / archive).string(), name, (dir / ours).string()), kArjOk);
      const auto fromUnar = readFile(dir / unarDir / name);
      EXPECT_EQ(readFile(dir / ours), fromUnar);
      // Checking unar against the original too means a fault shared by both extractors still
      // fails.
      EXPECT_EQ(fromUnar, original);
    }
  }
}

}  // namespace
}  // namespace install::arj
