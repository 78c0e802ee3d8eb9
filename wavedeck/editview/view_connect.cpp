// What the front panel, the transport, the command table and the Preferences dialog ask of
// the view, handed to them at start-up.
#include "wavedeck/editview/edit_view.h"

#include "wavedeck/commands/command_table.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/timeformat/time_format.h"
#include "wavedeck/transport/edit_view_calls.h"

namespace wavedeck {

namespace {

// Reads spp at each call rather than once at connect time, so the panel always sees the current
// zoom.
LONG samplesPerPixel() { return editView().spp; }

// The transport's request to show the whole buffer is answered by a full refresh of the view.
void showWholeBuffer() { RefreshEditView(); }

void redrawAfterPreferences() { RedrawEditViewSelection(); }

}  // namespace

// The panel and the transport share isOpen, isSliding, hasComputedView and movePositionLine. Only
// the panel gets isMarking, extendMark and the window, and only the transport gets endMarking and
// trackPlayPosition.
void ConnectEditView() {
  PanelEditViewCalls panelCalls;
  panelCalls.isOpen = EditViewIsOpen;
  panelCalls.isSliding = EditViewIsSliding;
  panelCalls.isMarking = EditViewIsMarking;
  panelCalls.hasComputedView = EditViewHasPicture;
  panelCalls.samplesPerPixel = samplesPerPixel;
  panelCalls.startOpenAnimation = StartOpenAnimation;
  panelCalls.movePositionLine = MovePositionLine;
  panelCalls.extendMark = ExtendMark;
  panelCalls.window = EditViewWindow;
  SetPanelEditViewCalls(panelCalls);

  TransportEditViewCalls transportCalls;
  transportCalls.isOpen = EditViewIsOpen;
  transportCalls.isSliding = EditViewIsSliding;
  transportCalls.hasComputedView = EditViewHasPicture;
  transportCalls.movePositionLine = MovePositionLine;
  transportCalls.endMarking = EndMarking;
  transportCalls.trackPlayPosition = TrackPlayPosition;
  transportCalls.showWholeBuffer = showWholeBuffer;
  SetTransportEditViewCalls(transportCalls);

  // The query pair compares each BOOL with FALSE, so any nonzero BOOL counts as true.
  SetEditViewQueries({[] { return EditViewIsOpen() != FALSE; }, [] { return EditViewIsDragging() != FALSE; }});
  SetPreferencesRedrawCall(redrawAfterPreferences);
}

}  // namespace wavedeck
