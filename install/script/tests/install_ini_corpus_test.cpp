// The fuzz corpus of install.ini, run through the fuzz entry's own checks: the section reader
// and every table loader on each file.
#include "install/script/fuzz/install_ini_exercise.h"

#include "platform/testing/fixture.h"

namespace install::script {
namespace {

using InstallIniCorpusTest = px::testing::MachineTest;

TEST_F(InstallIniCorpusTest, EveryScriptLoadsItsTablesWithinTheirLimits) {
  const auto files = px::testing::corpusFiles("install/script/fuzz/corpus");
  ASSERT_GE(files.size(), 8u);
  for (const auto& file : files) {
    EXPECT_TRUE(fuzzing::exerciseInstallScript(machineDir(), file.bytes.data(), file.bytes.size())) << file.name;
  }
}

}  // namespace
}  // namespace install::script
