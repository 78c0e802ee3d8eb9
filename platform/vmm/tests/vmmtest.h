// A bare machine for the VMM's tests (no drives needed).
#pragma once

#include "platform/core/failures.h"
#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace px::vmm::testing {

class VmmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineConfig config;
    config.directory = std::filesystem::temp_directory_path();
    machine().reset(config);
  }
  void TearDown() override { machine().shutdown(); }
};

}  // namespace px::vmm::testing
