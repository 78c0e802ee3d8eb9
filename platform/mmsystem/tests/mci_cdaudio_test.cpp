/*
 * Drives the cdaudio MCI device over a cue sheet and its BIN file, with the drive's audio going
 * into a memory sink. Covers the table of contents in each time format, a ranged play checked byte
 * for byte against the BIN, and superseded, aborted and successful notifications. Also covers
 * closing the device while audio plays, refused ranges and data tracks, the door, and failed
 * opens.
 */
#include "mmtest.h"

#include "platform/hw/cdrom.h"
#include "platform/mmsystem/mci.h"

#include <cstring>

namespace px::testing {
namespace {

// A disc of one BIN: track 1 audio 3 s, track 2 audio 2 s; or a data track 1 of 1 s first.
class CdAudioTest : public MciTest {
 protected:
  void SetUp() override {
    MultimediaTest::SetUp();
    // Five seconds of sectors: 75 sectors a second of 2352 bytes each.
    bin_.resize(5 * 75 * 2352);
    // A varying byte pattern lets memcmp catch a read from the wrong offset.
    for (std::size_t i = 0; i < bin_.size(); ++i) bin_[i] = static_cast<std::uint8_t>(i * 31 / 7);
    std::ofstream(hostPath("disc.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bin_.data()), static_cast<std::streamsize>(bin_.size()));
    // TearDown clears the drive's sink before sink_ is destroyed.
    hw::cdromDrive().setSink(&sink_);
  }
  void TearDown() override {
    hw::cdromDrive().setSink(nullptr);
    MultimediaTest::TearDown();
  }
  void insert(const std::string& sheet) {
    const auto cue = hostPath("disc.cue");
    std::ofstream(cue) << sheet;
    hw::cdromDrive().insert(cue);
  }
  void insertAudioDisc() {
    // Track 2 begins at 3 s, so track 1 lasts 3 s and track 2 the remaining 2 s of the BIN.
    insert("FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:03:00\n");
  }
  MCIDEVICEID openCd(HWND w = 0) {
    MCI_OPEN_PARMS p;
    p.dwCallback = w;
    p.lpstrDeviceType = "cdaudio";
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, reinterpret_cast<LPARAM>(&p)), 0u);
    return p.wDeviceID;
  }
  void setFormat(MCIDEVICEID id, DWORD format) {
    MCI_SET_PARMS s;
    s.dwTimeFormat = format;
    ASSERT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<LPARAM>(&s)), 0u);
  }
  MCIERROR statusError(MCIDEVICEID id, DWORD item, DWORD& answer, DWORD trackNumber = 0) {
    MCI_STATUS_PARMS s;
    s.dwItem = item;
    s.dwTrack = trackNumber;
    // MCI_TRACK is set only when a track is named; 0 asks about the whole disc.
    const DWORD flags = MCI_STATUS_ITEM | MCI_WAIT | (trackNumber ? MCI_TRACK : 0);
    const MCIERROR e = mciSendCommand(id, MCI_STATUS, flags, reinterpret_cast<LPARAM>(&s));
    answer = s.dwReturn;
    return e;
  }
  DWORD status(MCIDEVICEID id, DWORD item, DWORD trackNumber = 0) {
    DWORD answer = 0;
    EXPECT_EQ(statusError(id, item, answer, trackNumber), 0u) << "item " << item;
    return answer;
  }

  std::vector<std::uint8_t> bin_;
  hw::MemorySink sink_;
};

TEST_F(CdAudioTest, TableOfContentsAndPositionsInEachTimeFormat) {
  insertAudioDisc();
  MCIDEVICEID id = openCd();
  ASSERT_NE(id, 0u);
  MCI_GETDEVCAPS_PARMS caps;
  caps.dwItem = MCI_GETDEVCAPS_CAN_EJECT;
  ASSERT_EQ(mciSendCommand(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, reinterpret_cast<LPARAM>(&caps)), 0u);
  EXPECT_EQ(caps.dwReturn, DWORD{TRUE});
  EXPECT_EQ(status(id, MCI_STATUS_MEDIA_PRESENT), DWORD{TRUE});
  EXPECT_EQ(status(id, MCI_STATUS_READY), DWORD{TRUE});
  EXPECT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS), 2u);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
  EXPECT_EQ(status(id, MCI_CDA_STATUS_TYPE_TRACK, 2), MCI_CDA_TRACK_AUDIO);

  setFormat(id, MCI_FORMAT_TMSF);
  // Track lengths answer in MSF even in TMSF format.
  EXPECT_EQ(status(id, MCI_STATUS_LENGTH, 1), MCI_MAKE_MSF(0, 3, 0));
  EXPECT_EQ(status(id, MCI_STATUS_LENGTH, 2), MCI_MAKE_MSF(0, 2, 0));
  // The whole disc is 3 s + 2 s.
  EXPECT_EQ(status(id, MCI_STATUS_LENGTH), MCI_MAKE_MSF(0, 5, 0));
  EXPECT_EQ(status(id, MCI_STATUS_POSITION, 2), MCI_MAKE_TMSF(2, 0, 0, 0));
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(1, 0, 0, 0));

  MCI_SEEK_PARMS seek;
  // Track 2, one second and 30 frames in.
  seek.dwTo = MCI_MAKE_TMSF(2, 0, 1, 30);
  ASSERT_EQ(mciSendCommand(id, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<LPARAM>(&seek)), 0u);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 1, 30));
  EXPECT_EQ(status(id, MCI_STATUS_CURRENT_TRACK), 2u);
  setFormat(id, MCI_FORMAT_MSF);  // addresses count the two-second lead-in
  // Track 2 starts 3 s into the data, plus the 2 s lead-in, plus 1 s 30 frames, giving 0:06:30.
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), MCI_MAKE_MSF(0, 6, 30));
  EXPECT_EQ(status(id, MCI_STATUS_LENGTH, 1), MCI_MAKE_MSF(0, 3, 0));
  setFormat(id, MCI_FORMAT_MILLISECONDS);
  // 6 s plus 30 frames of 1/75 s each is 6400 ms, counted with the lead-in as in MSF.
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 6400u);
  EXPECT_EQ(status(id, MCI_STATUS_LENGTH, 2), 2000u);
  MCI_SET_PARMS bad;
  bad.dwTimeFormat = 9;
  EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<LPARAM>(&bad)), MCIERR_BAD_TIME_FORMAT);
  EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, 0, 0), 0u);
}

TEST_F(CdAudioTest, PlaysARangeToTheSinkAndNotifiesItsEnd) {
  insertAudioDisc();
  HWND w = startWindow();
  MCIDEVICEID id = openCd(w);
  setFormat(id, MCI_FORMAT_TMSF);
  const TimeMs start = clock().now();
  // From 1 s into track 1 up to the start of track 2: two seconds of audio.
  ASSERT_EQ(play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, w, MCI_MAKE_TMSF(1, 0, 1, 0), MCI_MAKE_TMSF(2, 0, 0, 0)), 0u);
  clock().advanceTo(start + 1000);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
  // One second of play moves the position from 1 s into track 1 to 2 s.
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(1, 0, 2, 0));
  runUntil([&] { return !notifications().empty(); });
  EXPECT_EQ(clock().now(), start + 2000);
  EXPECT_EQ(notifications(), std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
  EXPECT_EQ(only(MM_MCINOTIFY)[0].lParam, static_cast<LPARAM>(id));
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 0, 0));
  // Two seconds of the disc, from one second into track 1, byte for byte.
  ASSERT_EQ(sink_.bytes().size(), 150u * 2352u);
  // The data starts 75 sectors, one second, into the BIN.
  EXPECT_EQ(std::memcmp(sink_.bytes().data(), bin_.data() + 75 * 2352, sink_.bytes().size()), 0);
  mciSendCommand(id, MCI_CLOSE, 0, 0);
}

TEST_F(CdAudioTest, StopAndSupersedingPlayNotifications) {
  insertAudioDisc();
  HWND w = startWindow();
  MCIDEVICEID id = openCd(w);
  setFormat(id, MCI_FORMAT_TMSF);
  ASSERT_EQ(play(id, MCI_NOTIFY | MCI_FROM, w, MCI_MAKE_TMSF(1, 0, 0, 12)), 0u);
  advance(200);
  // The second notified play supersedes the first one's notification.
  ASSERT_EQ(play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, w, MCI_MAKE_TMSF(2, 0, 0, 12), MCI_MAKE_TMSF(2, 0, 1, 0)), 0u);
  runUntil([&] { return notifications().size() == 2; });
  EXPECT_EQ(notifications(), (std::vector<WPARAM>{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_SUCCESSFUL}));
  received().clear();

  // A muted probe play with wait interrupts a notified play: aborted, never successful.
  ASSERT_EQ(play(id, MCI_NOTIFY | MCI_FROM, w, MCI_MAKE_TMSF(1, 0, 0, 0)), 0u);
  const TimeMs before = clock().now();
  ASSERT_EQ(play(id, MCI_WAIT | MCI_FROM | MCI_TO, w, MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_TMSF(2, 0, 0, 35)), 0u);
  // 35 frames are 35/75 s, about 466.7 ms; the waited play moves the clock 467 ms.
  EXPECT_EQ(clock().now(), before + 467);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 0, 35));
  // With no MCI_FROM the play continues from where the waited play stopped.
  ASSERT_EQ(play(id, MCI_NOTIFY, w), 0u);  // on from there
  advance(100);
  MCI_GENERIC_PARMS g;
  g.dwCallback = w;
  // The order checked below is: the waited play aborts the play at 502, the stop's own notify
  // supersedes the play at 507, and the stop then succeeds.
  ASSERT_EQ(mciSendCommand(id, MCI_STOP, MCI_NOTIFY | MCI_WAIT, reinterpret_cast<LPARAM>(&g)), 0u);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
  runUntilIdle();
  EXPECT_EQ(notifications(),
            (std::vector<WPARAM>{MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_SUCCESSFUL}));
  mciSendCommand(id, MCI_CLOSE, 0, 0);
}

TEST_F(CdAudioTest, ClosingTheDeviceLeavesTheAudioPlaying) {
  insertAudioDisc();
  HWND w = startWindow();
  MCIDEVICEID id = openCd(w);
  ASSERT_EQ(play(id, MCI_NOTIFY, w), 0u);
  advance(500);
  ASSERT_EQ(mciSendCommand(id, MCI_CLOSE, 0, 0), 0u);
  // Closing the device leaves the drive playing on without it.
  EXPECT_EQ(hw::cdromDrive().mode(), hw::CdMode::Playing);
  advance(5000);
  // The play began at the disc start and ran to its end, so the sink holds all five seconds.
  EXPECT_EQ(sink_.bytes().size(), 5u * 75u * 2352u);
  EXPECT_EQ(hw::cdromDrive().mode(), hw::CdMode::Stopped);
  // The play's pending notification is aborted by the close.
  EXPECT_EQ(notifications(), std::vector<WPARAM>{MCI_NOTIFY_ABORTED});
  // A second open sees where the drive is.
  id = openCd(w);
  setFormat(id, MCI_FORMAT_TMSF);
  // The drive stopped at the end of the disc, 2 s into track 2.
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 2, 0));
  mciSendCommand(id, MCI_CLOSE, 0, 0);
}

TEST_F(CdAudioTest, RefusedRangesMissingMediaAndDataTracks) {
  // A 1 s data track, then audio from 00:01:00.
  insert("FILE \"disc.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:01:00\n");
  HWND w = startWindow();
  MCIDEVICEID id = openCd(w);
  setFormat(id, MCI_FORMAT_TMSF);
  EXPECT_EQ(status(id, MCI_CDA_STATUS_TYPE_TRACK, 1), MCI_CDA_TRACK_OTHER);
  struct Case {
    const char* what;
    DWORD from;
    MCIERROR expected;
  };
  // Frames run 0 to 74 and seconds 0 to 59; positions in a data track, in a missing track or past
  // the disc end are refused.
  const Case cases[] = {
      {"data track", MCI_MAKE_TMSF(1, 0, 0, 10), MCIERR_HARDWARE},
      {"frame byte above 74", MCI_MAKE_TMSF(2, 0, 0, 75), MCIERR_OUTOFRANGE},
      {"seconds above 59", MCI_MAKE_TMSF(2, 0, 60, 0), MCIERR_OUTOFRANGE},
      {"no such track", MCI_MAKE_TMSF(3, 0, 0, 0), MCIERR_OUTOFRANGE},
      {"past the end of the disc", MCI_MAKE_TMSF(2, 9, 0, 0), MCIERR_OUTOFRANGE},
      {"audio track", MCI_MAKE_TMSF(2, 0, 0, 12), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(play(id, MCI_FROM, w, c.from), c.expected) << c.what;
  DWORD answer = 0;
  // There is no track 7.
  EXPECT_EQ(statusError(id, MCI_STATUS_LENGTH, answer, 7), MCIERR_OUTOFRANGE);
  failures().arm("mm.mci.cdaudio.track2", FailureRule::nth(1, MCIERR_DEVICE_NOT_READY));
  // The armed failure fails only this one status call on track 2.
  EXPECT_EQ(statusError(id, MCI_STATUS_LENGTH, answer, 2), MCIERR_DEVICE_NOT_READY);

  // The door opens: play stops, the media is gone, plays fail until a disc is back.
  ASSERT_EQ(play(id, MCI_NOTIFY | MCI_FROM, w, MCI_MAKE_TMSF(2, 0, 0, 0)), 0u);
  MCI_SET_PARMS door;
  // Opening the door stops the play that was just started; its notification comes out as aborted
  // at the end of the test.
  ASSERT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_DOOR_OPEN | MCI_WAIT, reinterpret_cast<LPARAM>(&door)), 0u);
  EXPECT_EQ(status(id, MCI_STATUS_MEDIA_PRESENT), DWORD{FALSE});
  EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_OPEN);
  EXPECT_EQ(statusError(id, MCI_STATUS_NUMBER_OF_TRACKS, answer), MCIERR_DEVICE_NOT_READY);
  EXPECT_EQ(play(id, 0, w), MCIERR_DEVICE_NOT_READY);
  // Closed again, the door brings back the disc that lay on the tray, stopped.
  ASSERT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_DOOR_CLOSED, reinterpret_cast<LPARAM>(&door)), 0u);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
  EXPECT_EQ(status(id, MCI_STATUS_MEDIA_PRESENT), DWORD{TRUE});
  // A disc taken off the open tray leaves the drive empty when it closes.
  ASSERT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_DOOR_OPEN | MCI_WAIT, reinterpret_cast<LPARAM>(&door)), 0u);
  // The disc is ejected while the tray is open.
  hw::cdromDrive().eject();
  ASSERT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_DOOR_CLOSED, reinterpret_cast<LPARAM>(&door)), 0u);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_NOT_READY);
  runUntilIdle();
  EXPECT_EQ(notifications(), std::vector<WPARAM>{MCI_NOTIFY_ABORTED});
  mciSendCommand(id, MCI_CLOSE, 0, 0);

  mm::mciSettings().cdDrivePresent = false;
  MCI_OPEN_PARMS p;
  // The error below concerns the driver rather than the name, so the mixed-case type name is still
  // accepted.
  p.lpstrDeviceType = "CDAudio";
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<LPARAM>(&p)), MCIERR_CANNOT_LOAD_DRIVER);
  mm::mciSettings().cdDrivePresent = true;
  failures().arm("mm.mci.open", FailureRule::nth(1, MCIERR_DEVICE_OPEN));
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<LPARAM>(&p)), MCIERR_DEVICE_OPEN);
  // The failed open is still logged, with its command and result.
  const auto entry = log().last("mci");
  ASSERT_TRUE(entry);
  EXPECT_EQ((*entry)["command"], "open");
  EXPECT_EQ(entry->number("result"), static_cast<long long>(MCIERR_DEVICE_OPEN));
}

}  // namespace
}  // namespace px::testing
