// The transport's state: one record per copy of the recorder (per task), like the program
// state it sits beside.
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transfer_blocks.h"

#include "wavedeck/per_copy.h"

namespace wavedeck {

namespace {

struct TransportState {
  TransferBlocks blocks;
  PlaybackState playback;
  RecordingState recording;
  MidiState midi;
};

TransportState& transport() { return perCopy<TransportState>(); }

}  // namespace

TransferBlocks& transferBlocks() { return transport().blocks; }
PlaybackState& playback() { return transport().playback; }
RecordingState& recording() { return transport().recording; }
MidiState& midi() { return transport().midi; }

BOOL TransferBlocksHeldByDevice() { return playback().device != 0 || recording().device != 0; }

}  // namespace wavedeck
