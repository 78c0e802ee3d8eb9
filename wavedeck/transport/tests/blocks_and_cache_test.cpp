/*
 * Tests of the transfer blocks and of the disk-cache switch, each run inside a started recorder
 * through the fixture. The block tests make every kernel global allocation of AllocTransferBlocks
 * fail in turn and check that nothing stays allocated, then follow a returned header back to its
 * block through the owner record. The cache tests call SetDiskWriteCache off and then on for each
 * kind of installed cache and each form of path, compare the commands the cache logged, and check
 * that a cache or drive write caching found off is left off.
 */
#include "wavedeck/transport/tests/transport_fixture.h"

#include "platform/core/failures.h"
#include "platform/dos/diskcache.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/memory.h"
#include "wavedeck/program.h"
#include "wavedeck/transport/diskcache.h"
#include "wavedeck/transport/transfer_blocks.h"

namespace wavedeck::testing {
namespace {

class TransferBlockTest : public TransportTest {};

TEST_F(TransferBlockTest, EachAllocationFailingInTurnLeavesNothingAllocated) {
  startRecorder();
  // Twelve blocks: per block the data, the header and the owner record.
  for (int failing = 1; failing <= 3 * kTransferBlockCount; ++failing) {
    SCOPED_TRACE(failing);
    inRecorder([&] {
      // Freeing first makes each round start with no blocks, so the byte count taken next is the
      // baseline that a failed allocation must return to.
      FreeTransferBlocks();
      const std::uint64_t before = px::globalBytesInUse();
      px::failures().arm("kernel.global", px::FailureRule::nth(static_cast<std::uint64_t>(failing)));
      EXPECT_FALSE(AllocTransferBlocks(program().mainWindow));
      px::failures().disarm("kernel.global");
      EXPECT_EQ(px::globalBytesInUse(), before);
      for (const TransferBlock& block : transferBlocks()) {
        EXPECT_EQ(block.data, 0);
        EXPECT_EQ(block.header, 0);
        EXPECT_EQ(block.owner, 0);
      }
      // A retry without the armed failure must succeed, and the final loop checks the sizes of the
      // blocks it leaves.
      ASSERT_TRUE(AllocTransferBlocks(program().mainWindow));
    });
  }
  inRecorder([] {
    for (const TransferBlock& block : transferBlocks()) {
      EXPECT_EQ(GlobalSize(block.data), kBlockDataBytes);
      EXPECT_GE(GlobalSize(block.header), sizeof(WAVEHDR));
      EXPECT_GE(GlobalSize(block.owner), kOwnerRecordBytes);
    }
  });
}

TEST_F(TransferBlockTest, AReturnedHeaderNamesItsBlocksThroughTheOwnerRecord) {
  startRecorder();
  inRecorder([] {
    const TransferBlock& block = transferBlocks()[2];
    char* data = LockBlockData(block);
    WAVEHDR* header = LockBlockHeader(block);
    TransferBlockOwner* owner = LockBlockOwner(block);
    ASSERT_TRUE(data && header && owner);
    *owner = TransferBlockOwner{block.owner, block.header, block.data};
    header->lpData = data;
    header->dwUser = block.owner;
    EXPECT_EQ(FindBlockOfHeader(header), 2);
    UnlockBlocksOf(header);
    // UnlockBlocksOf must drop all three locks taken above, leaving each lock count at zero.
    for (HGLOBAL h : {block.data, block.header, block.owner}) EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    WAVEHDR stray;
    // A header that belongs to no block yields -1.
    EXPECT_EQ(FindBlockOfHeader(&stray), -1);
  });
}

class DiskCacheControlTest : public TransportTest {};

TEST_F(DiskCacheControlTest, EveryKindOfCacheSeesItsCommandsForEveryPathForm) {
  struct Case {
    px::dos::DiskCacheKind kind;
    const char* path;
    int drive;
    std::vector<std::string> commands;  // interface command drive
    // When true, the result is only required to be nonzero; otherwise it must equal result
    // exactly, for both the off and the on call.
    bool handleResult;
    int result;
  };
  // Drives are numbered from A as 0, so "D:\X.WAV" and "d:x.wav" both give 3, and "x.wav" takes
  // the current drive C, giving 2; the device interface is always addressed with -1, and no cache
  // means no commands.
  const std::vector<Case> cases = {
      {px::dos::DiskCacheKind::None, "D:\\X.WAV", 3, {}, false, 0},
      {px::dos::DiskCacheKind::None, "x.wav", 2, {}, false, 0},
      {px::dos::DiskCacheKind::Device, "D:\\X.WAV", 3,
       {"device open -1", "device status -1", "device disable -1", "device close -1", "device open -1",
        "device status -1", "device enable -1", "device close -1"},
       true, 0},
      {px::dos::DiskCacheKind::Device, "d:x.wav", 3,
       {"device open -1", "device status -1", "device disable -1", "device close -1", "device open -1",
        "device status -1", "device enable -1", "device close -1"},
       true, 0},
      {px::dos::DiskCacheKind::Multiplex, "D:\\X.WAV", 3,
       {"multiplex installed -1", "multiplex get 3", "multiplex write-off 3", "multiplex installed -1",
        "multiplex write-on 3"},
       false, 0x400},
      {px::dos::DiskCacheKind::Multiplex, "d:x.wav", 3,
       {"multiplex installed -1", "multiplex get 3", "multiplex write-off 3", "multiplex installed -1",
        "multiplex write-on 3"},
       false, 0x400},
      {px::dos::DiskCacheKind::Multiplex, "x.wav", 2,
       {"multiplex installed -1", "multiplex get 2", "multiplex write-off 2", "multiplex installed -1",
        "multiplex write-on 2"},
       false, 0x400},
  };
  startRecorder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    px::dos::installDiskCache(c.kind, true);
    log().clear();
    int off = -1;
    int on = -1;
    inRecorder([&] {
      // The current drive is set to C for each case so that a path without a drive letter resolves
      // to drive 2.
      px::setCurrentDrive('C');
      off = SetDiskWriteCache(c.path, 0);
      on = SetDiskWriteCache(c.path, 1);
    });
    if (c.handleResult) {
      EXPECT_NE(off, 0);
      EXPECT_NE(on, 0);
    } else {
      EXPECT_EQ(off, c.result);
      EXPECT_EQ(on, c.result);
    }
    std::vector<std::string> commands;
    for (const auto& e : log().ofKind("diskcache")) commands.push_back(e["interface"] + " " + e["command"] + " " + e["drive"]);
    EXPECT_EQ(commands, c.commands);
    // After off then on, the cache and the path's drive must both be writing again.
    EXPECT_TRUE(px::dos::diskCache().cachingOn);
    EXPECT_TRUE(px::dos::diskCache().writeOn[static_cast<std::size_t>(c.drive)]);
  }
}

TEST_F(DiskCacheControlTest, ACacheThatWasOffIsLeftOffAndNothingIsWrittenToIt) {
  startRecorder();
  px::dos::installDiskCache(px::dos::DiskCacheKind::Device, false);
  // The device cache was installed switched off, so no disable or enable may be sent.
  inRecorder([] {
    SetDiskWriteCache("C:\\TEMP\\A.TMP", 0);
    SetDiskWriteCache("C:\\TEMP\\A.TMP", 1);
  });
  for (const auto& e : log().ofKind("diskcache")) {
    EXPECT_NE(e["command"], "disable");
    EXPECT_NE(e["command"], "enable");
  }
  EXPECT_FALSE(px::dos::diskCache().cachingOn);

  // The multiplex cache: drive D's write caching off, C's on; both come back as found.
  px::dos::installDiskCache(px::dos::DiskCacheKind::Multiplex, true);
  px::dos::diskCache().writeOn[3] = false;
  inRecorder([] {
    SetDiskWriteCache("D:\\A.WAV", 0);
    SetDiskWriteCache("C:\\A.WAV", 0);
    SetDiskWriteCache("D:\\A.WAV", 1);
    SetDiskWriteCache("C:\\A.WAV", 1);
  });
  EXPECT_FALSE(px::dos::diskCache().writeOn[3]);
  EXPECT_TRUE(px::dos::diskCache().writeOn[2]);
}

}  // namespace
}  // namespace wavedeck::testing
