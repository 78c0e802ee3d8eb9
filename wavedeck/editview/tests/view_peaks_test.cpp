// The view's range and its peak table: fit, zoom and scroll at their edges, and the table
// against minima and maxima that python3 computes from the same sox-made files.
#include "wavedeck/editview/tests/view_fixture.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"

#include "platform/core/failures.h"
#include "platform/testing/modal.h"

#include <gtest/gtest.h>

#include <fstream>

namespace wavedeck::testing {
namespace {

using ViewRangeTest = EditViewTest;

Bytes silence16(long frames, int channels) { return Bytes(static_cast<std::size_t>(frames) * channels * 2, 0); }

void putLe32(Bytes& bytes, std::size_t at, DWORD value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST_F(EditViewTest, PeaksOfSoxFilesEqualWhatPython3ComputesFromThem) {
  if (!px::testing::requireTool("sox") || !px::testing::requireTool("python3")) return;
  startViewRecorder();
  openView();
  struct Case {
    const char* name;
    const char* format;
    const char* synth;
  };
  const Case cases[] = {
      {"M8.WAV", "-r 8000 -c 1 -b 8", "0.5 sine 300 gain -1"},              // 8-bit mono
      {"S8.WAV", "-r 11025 -c 2 -b 8", "1 pinknoise"},                      // 8-bit stereo
      {"S16.WAV", "-r 22050 -c 2 -b 16", "3 sine 440 sine 1000 gain -2"},   // 16-bit stereo
      {"LONG.WAV", "-r 22050 -c 1 -b 16", "8 sine 200:900 gain -1"},        // 559 frames a column
      {"SHORT.WAV", "-r 11025 -c 1 -b 16", "0.001 sine 500"},               // 11 frames
  };
  // Each file at fit and zoomed in once; python3 then measures every view in one run.
  std::vector<PeakRequest> requests;
  std::vector<std::array<PeakEntry, kViewColumns>> tables;
  std::vector<int> entries;
  for (const Case& c : cases) {
    const std::string path = soxDocument(c.name, c.format, c.synth);
    runUntilIdle();
    ASSERT_TRUE(viewOpen()) << c.name;
    for (int zoom = 0; zoom < 2; ++zoom) {
      const EditViewState view = viewState();
      requests.push_back({path, view.start, view.end, view.spp});
      tables.push_back(peaks());
      entries.push_back(view.peakEntries);
      command(CMD_VIEW_ZOOM_IN);
    }
  }
  const auto expected = pythonPeaks(requests);
  ASSERT_EQ(expected.size(), requests.size());
  for (std::size_t r = 0; r < requests.size(); ++r) {
    const std::string what = requests[r].dosPath + " at " + std::to_string(requests[r].spp);
    ASSERT_FALSE(expected[r].empty()) << what;
    ASSERT_EQ(entries[r], static_cast<int>(expected[r].size())) << what;
    for (std::size_t i = 0; i < expected[r].size(); ++i) {
      EXPECT_EQ(tables[r][i].min, expected[r][i].min) << what << " column " << i;
      EXPECT_EQ(tables[r][i].max, expected[r][i].max) << what << " column " << i;
    }
  }
}

// A column longer than one read is measured over its first read only: 316 reads of 16382
// frames, and the loud frames later in each column never reach the table.
TEST_F(EditViewTest, SampledColumnsAreMeasuredOverTheirFirstReadOnly) {
  constexpr long kColumnFrames = 20000;  // above the 16382 frames one read holds at align 4
  constexpr long kReadFrames = 65530 / 4;
  // The file is written column by column: a header, then each column's frames.
  const PCMWAVEFORMAT format = PcmFormat(44100, 2, 16);
  const DWORD dataBytes = static_cast<DWORD>(kColumnFrames * kViewColumns * 4);
  Bytes header = waveFile(format, Bytes{});
  putLe32(header, 4, static_cast<DWORD>(header.size()) - 8 + dataBytes);
  putLe32(header, header.size() - 4, dataBytes);
  std::ofstream file(hostFile("C:\\SOUNDS\\BIG.WAV"), std::ios::binary);
  file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  std::vector<std::uint32_t> column(static_cast<std::size_t>(kColumnFrames));
  for (long c = 0; c < kViewColumns; ++c) {
    const auto v = static_cast<std::uint16_t>(c * 10 + 1);
    const auto frame = [](std::uint16_t left, std::uint16_t right) { return left | (static_cast<std::uint32_t>(right) << 16); };
    std::fill_n(column.begin(), kReadFrames, frame(v, static_cast<std::uint16_t>(-v)));
    std::fill(column.begin() + kReadFrames, column.end(), frame(30000, static_cast<std::uint16_t>(-30000)));
    file.write(reinterpret_cast<const char*>(column.data()), static_cast<std::streamsize>(column.size() * 4));
  }
  file.close();
  startViewRecorder();
  ASSERT_GE(openDocument("C:\\SOUNDS\\BIG.WAV"), 0);
  openView();
  const EditViewState view = viewState();
  EXPECT_EQ(view.spp, kColumnFrames);
  EXPECT_EQ(view.lastBuildReads, static_cast<DWORD>(kViewColumns));
  EXPECT_EQ(view.lastBuildFrames, static_cast<DWORD>(kViewColumns * kReadFrames));
  ASSERT_EQ(view.peakEntries, kViewColumns);
  const auto table = peaks();
  for (int column = 0; column < kViewColumns; ++column) {
    const auto v = static_cast<std::int16_t>(column * 10 + 1);
    EXPECT_EQ(table[static_cast<std::size_t>(column)].min, -v) << column;
    EXPECT_EQ(table[static_cast<std::size_t>(column)].max, v) << column;
  }
}

TEST_F(ViewRangeTest, FitZoomAndScrollKeepTheViewInsideTheBuffer) {
  startViewRecorder();
  openView();
  const PCMWAVEFORMAT format = PcmFormat(22050, 1, 16);

  // 1001 frames: four frames a column, 251 entries, 250 whole columns drawn.
  showDocument(format, silence16(1001, 1));
  EditViewState v = viewState();
  EXPECT_EQ(v.fit, 4);
  EXPECT_EQ(v.spp, 4);
  EXPECT_EQ(v.start, 0);
  EXPECT_EQ(v.end, 1000);
  EXPECT_EQ(v.peakEntries, 251);
  EXPECT_EQ(viewPixel(249 + kColumnX, kWaveMiddle), RGB(0, 0, 128));
  EXPECT_EQ(viewPixel(250 + kColumnX, kWaveMiddle), RGB(192, 192, 192));

  // 100 frames: one frame a column; zooming in does nothing.
  showDocument(format, silence16(100, 1));
  runUntilIdle();
  command(CMD_VIEW_ZOOM_IN);
  v = viewState();
  EXPECT_EQ(v.fit, 1);
  EXPECT_EQ(v.spp, 1);
  EXPECT_EQ(v.end, 99);

  // 2000 frames fit at 7: zooming out from 2 gives 7, not 10.
  showDocument(format, silence16(2000, 1));
  inRecorder([] {
    editView().spp = 2;
    SetViewRange(VIEW_FIT);
  });
  command(CMD_VIEW_ZOOM_OUT);
  EXPECT_EQ(viewState().fit, 7);
  EXPECT_EQ(viewState().spp, 7);

  // At 10 frames a column scrolling right moves 1053 frames and stops at the last frame.
  constexpr long kFrames = 30000;
  showDocument(format, silence16(kFrames, 1));
  inRecorder([] {
    editView().spp = 10;
    SetViewRange(VIEW_FIT);
    BuildPeakTable();
  });
  long start = viewState().start;
  EXPECT_EQ(start, 0);
  for (int step = 0; step < 30; ++step) {
    command(CMD_VIEW_SCROLL_FORWARD);
    v = viewState();
    EXPECT_EQ(v.end - v.start + 1, 3160);
    EXPECT_LE(v.end, kFrames - 1);
    if (v.end < kFrames - 1) {
      EXPECT_EQ(v.start - start, 1053) << step;
    }
    start = v.start;
  }
  EXPECT_EQ(v.end, kFrames - 1);
  command(CMD_VIEW_SCROLL_BACK);
  EXPECT_EQ(viewState().start, kFrames - 3160 - 1053);
}

TEST_F(ViewRangeTest, ZoomToSelectionShowsItFromItsStartOrBackFromTheEnd) {
  startViewRecorder();
  openView();
  constexpr long kFrames = 100000;
  const struct {
    long selStart;
    long selEnd;
    long start;
    long end;
  } cases[] = {
      {500, 1499, 500, 500 + 1264 - 1},
      {kFrames - 1000, kFrames - 1, kFrames - 1264, kFrames - 1},
  };
  for (const auto& c : cases) {
    showDocument(PcmFormat(22050, 2, 16), silence16(kFrames, 2));
    setMarks({0, c.selStart, c.selEnd});
    advance(1000);  // no double click with the click before
    clickView(100, 157);  // zoom to selection
    const EditViewState v = viewState();
    EXPECT_EQ(v.spp, 4) << c.selStart;
    EXPECT_EQ(v.start, c.start) << c.selStart;
    EXPECT_EQ(v.end, c.end) << c.selStart;
  }
}

// A scroll whose reads fail (the first read, or one in the middle of the build) leaves the
// picture as it was: the same range and the same peaks, so the mouse keeps mapping to what is
// drawn. Once the file reads again the scroll goes through.
TEST_F(ViewRangeTest, AScrollWhoseReadFailsKeepsTheRangeAndThePeaks) {
  startViewRecorder();
  openView();
  // 200 frames a column: the 63,200 frames on view take two reads of the transfer block.
  constexpr long kFrames = 200000;
  std::vector<std::int16_t> ramp(kFrames);
  for (long i = 0; i < kFrames; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 4000 - 2000);
  writeWave("C:\\RAMP.WAV", PcmFormat(22050, 1, 16), Samples16(ramp));
  ASSERT_GE(openDocument("C:\\RAMP.WAV"), 0);  // read from the file as the view needs it
  inRecorder([] {
    RefreshEditView();
    editView().spp = 200;
    SetViewRange(VIEW_FIT);
    BuildPeakTable();
  });
  const EditViewState before = viewState();
  ASSERT_EQ(before.lastBuildReads, 2u);
  const auto peaksBefore = peaks();
  ASSERT_GT(before.peakEntries, 0);
  for (const std::uint64_t failingRead : {1u, 2u}) {
    SCOPED_TRACE(failingRead);
    px::testing::ModalScript script;
    script.answerBox("Failed to read", IDOK, -1);
    px::failures().arm("kernel.file.read", px::FailureRule::fromNth(failingRead));
    command(CMD_VIEW_SCROLL_FORWARD);
    px::failures().clear();
    const EditViewState after = viewState();
    EXPECT_EQ(after.start, before.start);
    EXPECT_EQ(after.end, before.end);
    EXPECT_EQ(after.spp, before.spp);
    EXPECT_EQ(after.peakEntries, before.peakEntries);
    EXPECT_EQ(peaks(), peaksBefore);
  }
  command(CMD_VIEW_SCROLL_FORWARD);
  EXPECT_EQ(viewState().start, before.start + 200 * kViewColumns / 3);
  EXPECT_NE(peaks(), peaksBefore);
}

}  // namespace
}  // namespace wavedeck::testing
