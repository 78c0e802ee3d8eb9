// Unfinished entry points; each moves to its own file as it is written.
#include "wavedeck/transport/diskcache.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transfer_blocks.h"
#include "wavedeck/transport/transport_commands.h"

namespace wavedeck {




BOOL OpenMidiDocument(HWND, LPCSTR, MidiState&) { return 0; }
BOOL PlayMidiFile(HWND, LPCSTR) { return 0; }
void MidiFastForwardOn() {}
void MidiFastForwardOff() {}
void MidiRewindStep(BOOL) {}
void StopMidi() {}
void PauseMidi() {}
void ResumeMidi() {}
void OnMidiNotify(HWND, WPARAM, MCIDEVICEID) {}
void CloseMidiDevice() {}



}  // namespace wavedeck
