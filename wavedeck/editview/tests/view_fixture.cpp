/*
 * Helpers for the edit-view tests. They drive the recorder by clicks at screen points offset from
 * fixed window origins. They read its state by copying it out inside inRecorder calls. They also
 * check the peak table against reference values that a python3 script computes from the WAV file,
 * and collect the texts logged for one window. Opening and closing the view both wait for its
 * animation to end, so state read afterwards belongs to the settled view.
 */
#include "wavedeck/editview/tests/view_fixture.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"

#include "platform/gdi/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace wavedeck::testing {

namespace {

// The panel's edit-view button (350, 130)-(385, 150) on the screen.
constexpr int kEditButtonScreenX = 30 + 367;
// The button's centre, (350 + 385) / 2 truncated to 367 and (130 + 150) / 2 = 140, moved by the
// main window's origin (30, 291).
constexpr int kEditButtonScreenY = 291 + 140;

// Answers everything the command printed, read in 4096-byte pieces; empty when popen fails.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace

void EditViewTest::startViewRecorder() {
  startRecorder();
  inRecorder([] { SetAnimationRingPause(0); });
}

void EditViewTest::openView() {
  click(kEditButtonScreenX, kEditButtonScreenY);
  // viewOpen also demands a finished animation, so this waits for the slide to end, not just the
  // first frame.
  runUntil([&] { return viewOpen(); }, 2000);
  runUntilIdle();
}

void EditViewTest::closeView() {
  clickView(300, 157);
  runUntil([&] { return !viewOpen(); }, 2000);
  runUntilIdle();
}

int EditViewTest::showDocument(const PCMWAVEFORMAT& format, const Bytes& data) {
  const int index = documentWith(format, data);
  inRecorder([] { RefreshEditView(); });
  return index;
}

bool EditViewTest::viewOpen() {
  bool open = false;
  // A view still sliding counts as closed.
  inRecorder([&] { open = editView().open && editView().animation == 0; });
  return open;
}

EditViewState EditViewTest::viewState() {
  EditViewState state;
  inRecorder([&] { state = editView(); });
  return state;
}

std::array<PeakEntry, kViewColumns> EditViewTest::peaks() {
  std::array<PeakEntry, kViewColumns> out{};
  inRecorder([&] { out = PeakTableEntries(); });
  return out;
}

void EditViewTest::clickView(int x, int y) { click(kProScreenX + x, kProScreenY + y); }

void EditViewTest::dragView(int x1, int y1, int x2, int y2) {
  drag(kProScreenX + x1, kProScreenY + y1, kProScreenX + x2, kProScreenY + y2);
}

COLORREF EditViewTest::viewPixel(int x, int y) { return px::gdi::screenPixel(kProScreenX + x, kProScreenY + y); }

std::string EditViewTest::soxDocument(const std::string& name, const std::string& format, const std::string& synth) {
  if (!px::testing::requireTool("sox")) return "";
  const std::string dosPath = "C:\\SOUNDS\\" + name;
  // -D turns off sox's dithering, so the samples are exactly what synth makes; with stderr merged,
  // any output means sox complained.
  const std::string command = "sox -D -n " + format + " '" + hostFile(dosPath) + "' synth " + synth + " 2>&1";
  EXPECT_EQ(run(command), "") << command;
  EXPECT_GE(openDocument(dosPath), 0) << dosPath;
  return dosPath;
}

// Every request becomes four arguments. The script prints "view" and then one "min max" line per
// column, and the last column may be shorter: frames 0..9 at spp 4 give columns of 4, 4 and 2
// frames. 8-bit samples stay unsigned 0..255, as peakOf8 reads them.
std::vector<std::vector<PeakEntry>> EditViewTest::pythonPeaks(const std::vector<PeakRequest>& requests) {
  static const char* kScript = R"PY(
import struct, sys, wave
args = sys.argv[1:]
for r in range(0, len(args), 4):
    path, start, end, spp = args[r], int(args[r + 1]), int(args[r + 2]), int(args[r + 3])
    with wave.open(path) as w:
        width, channels = w.getsampwidth(), w.getnchannels()
        w.setpos(start)
        data = w.readframes(end - start + 1)
    values = list(data) if width == 1 else list(struct.unpack('<%dh' % (len(data) // 2), data))
    step = spp * channels
    print('view')
    for i in range(0, len(values), step):
        column = values[i:i + step]
        print(min(column), max(column))
)PY";
  const std::string scriptPath = hostPath("peaks.py").string();
  if (FILE* f = std::fopen(scriptPath.c_str(), "w")) {
    std::fputs(kScript, f);
    std::fclose(f);
  }
  std::ostringstream command;
  command << "python3 '" << scriptPath << "'";
  for (const PeakRequest& r : requests)
    command << " '" << hostFile(r.dosPath) << "' " << r.start << ' ' << r.end << ' ' << r.spp;
  std::istringstream lines(run(command.str()));
  std::vector<std::vector<PeakEntry>> out;
  std::string word;
  // Each non-"view" word is a minimum followed by its maximum; pairs before the first "view" are
  // dropped.
  while (lines >> word) {
    if (word == "view") {
      out.emplace_back();
      continue;
    }
    int hi = 0;
    lines >> hi;
    if (!out.empty()) out.back().push_back({static_cast<std::int16_t>(std::stoi(word)), static_cast<std::int16_t>(hi)});
  }
  return out;
}

std::vector<EditViewTest::DrawnText> EditViewTest::textsIn(HWND window, std::size_t fromEntry) {
  std::vector<DrawnText> out;
  const auto& entries = log().entries();
  for (std::size_t i = fromEntry; i < entries.size(); ++i) {
    const auto& e = entries[i];
    // Only text entries drawn into this window, from fromEntry on, count.
    if (e.kind != "text" || static_cast<HWND>(e.number("window")) != window) continue;
    out.push_back({e["text"], static_cast<int>(e.number("left")), static_cast<unsigned>(e.number("color"))});
  }
  // Stable, so texts at the same left keep their log order.
  std::stable_sort(out.begin(), out.end(), [](const DrawnText& a, const DrawnText& b) { return a.left < b.left; });
  return out;
}

}  // namespace wavedeck::testing
