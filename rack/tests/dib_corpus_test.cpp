// The fuzz corpus of the skin bitmap reader: every file goes through the fuzz entry, and the
// reader accepts exactly the files a skin may be made of.
#include "rack/dib/dibfile.h"

#include "platform/kernel/memory.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace rack {
namespace {

using DibCorpusTest = px::testing::MachineTest;

TEST_F(DibCorpusTest, EveryCorpusFileIsReadOrRefusedAsASkinFile) {
  // Whether the reader gives a packed DIB for the file.
  const std::map<std::string, bool> readable = {
      {"bilevel.bmp", true},          {"core24.bmp", true},         {"core4.bmp", true},
      {"headerless.bmp", true},       {"info24.bmp", true},         {"pal8.bmp", true},
      {"offbits_past_end.bmp", true}, {"sizeimage_one.bmp", true},  {"truncated.bmp", true},
      {"clrused_huge.bmp", false},    {"width_huge.bmp", false},    {"height_negative.bmp", false},
      {"rle8.bmp", false},            {"v5.bmp", false},            {"short.bmp", false},
  };
  const auto files = px::testing::corpusFiles("rack/fuzz/corpus");
  ASSERT_EQ(files.size(), readable.size());
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(LLVMFuzzerTestOneInput(file.bytes.data(), file.bytes.size()), 0);
    MemorySource source(file.bytes);
    const HGLOBAL dib = ReadPackedDib(source);
    ASSERT_TRUE(readable.count(file.name));
    EXPECT_EQ(dib != 0, readable.at(file.name));
    if (dib) GlobalFree(dib);
  }
}

}  // namespace
}  // namespace rack
