// MIDI documents: played through the MCI sequencer device, wound forward at three times the
// tempo while the panel's forward button is held and back in one-second steps.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/mci.h"

namespace wavedeck {

struct MidiState {
  MCIDEVICEID deviceId = 0;
  DWORD drawnPosition = 0;  // milliseconds up to which the progress bar is drawn
  DWORD length = 0;         // of the current MIDI document, milliseconds
  WORD fastForward = 0;     // the forward button is held on a MIDI document
  WORD rewindHeld = 0;      // the back button is held on a MIDI document
  DWORD tempo = 0;          // read when the document was opened
  BOOL playing = FALSE;     // from a successful play to the end notification
  int rewindCounter = 0;
};
MidiState& midi();

// The longest MIDI length the recorder shows: the panel and "MIDI File Information" write the
// minutes as 16-bit numbers, so a longer song reads as 32767:59.999 in both places.
inline constexpr DWORD kLongestMidiLength_ms = 32767u * 60000u + 59999u;

// Reads the length and tempo of the MIDI file into `state`. Answers 1 on success.
BOOL OpenMidiDocument(HWND window, LPCSTR path, MidiState& state);

// Plays the file with notification to `window`. Answers 1 when the sequencer plays.
BOOL PlayMidiFile(HWND window, LPCSTR path);

void MidiFastForwardOn();
void MidiFastForwardOff();
// One step back while the back button is held: a snippet from a second earlier, then play on.
// A step the sequencer refuses shows its error and ends the hold; a refused play on also ends
// the play (the sequencer stands still after the snippet).
void MidiRewindStep(BOOL restart);

// Transport on a playing MIDI document. Pause and resume answer 1 when the sequencer did it;
// stop answers 0 only when the sequencer refused it (with no sequencer open there is nothing
// to stop).
BOOL StopMidi();
BOOL PauseMidi();
BOOL ResumeMidi();

// MM_MCINOTIFY of the main window.
void OnMidiNotify(HWND window, WPARAM flags, MCIDEVICEID device);

// Closes a sequencer that is still open (shutdown).
void CloseMidiDevice();
// After Stop: the sequencer's notification is handled now, as the message loop would; a song
// still playing after it is closed at once. Nothing plays when this returns.
void FinishMidiStopNow();
// The sequencer is closed at once and the panel shows nothing playing.
void EndMidiPlayNow();

}  // namespace wavedeck
