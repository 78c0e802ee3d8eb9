// The running recorder with its edit view: files made by sox opened from disk, the view slid
// out by a click on the panel's edit-view button, the screen probed at "Pro"'s client points.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/testsupport/recorder_fixture.h"

#include <array>
#include <string>
#include <vector>

namespace wavedeck::testing {

// "Pro"'s client origin on the screen: the main window at (30, 291), the view at (70, 7).
inline constexpr int kProScreenX = 30 + 70;
inline constexpr int kProScreenY = 291 + 7;

class EditViewTest : public RecorderEditTest {
 public:
  // Starts the recorder with the animations' pause at 0.
  void startViewRecorder();
  // Clicks the panel's edit-view button and lets the animation run until the view is open.
  void openView();
  // Clicks the view's close button and lets the closing animation run.
  void closeView();
  bool viewOpen();
  // A new current document holding `data`, shown whole in the open view.
  int showDocument(const PCMWAVEFORMAT& format, const Bytes& data);
  EditViewState viewState();
  std::array<PeakEntry, kViewColumns> peaks();

  // Mouse at "Pro" client points.
  void clickView(int x, int y);
  void dragView(int x1, int y1, int x2, int y2);
  COLORREF viewPixel(int x, int y);

  // A WAV file made by sox ("sox -n FORMAT file synth SYNTH") in C:\SOUNDS, opened as a
  // document. The DOS path, or "" when sox is missing (the test is then skipped).
  std::string soxDocument(const std::string& name, const std::string& format, const std::string& synth);
  // Minimum and maximum per column of `spp` frames over frames start..end of a wave file, as
  // python3 computes them from the file; one python3 run answers every request.
  struct PeakRequest {
    std::string dosPath;
    long start;
    long end;
    long spp;
  };
  std::vector<std::vector<PeakEntry>> pythonPeaks(const std::vector<PeakRequest>& requests);

  // Texts drawn into a window since the log mark, left to right (text log).
  struct DrawnText {
    std::string text;
    int left;
    unsigned colour;
  };
  std::vector<DrawnText> textsIn(HWND window, std::size_t fromEntry = 0);
};

}  // namespace wavedeck::testing
