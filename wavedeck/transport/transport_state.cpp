// The transport's state: one record per copy of the recorder (per task), like the program
// state it sits beside.
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transfer_blocks.h"

#include "platform/core/machine.h"
#include "platform/core/scheduler.h"

#include <map>
#include <memory>

namespace wavedeck {

namespace {

struct TransportState {
  TransferBlocks blocks;
  PlaybackState playback;
  RecordingState recording;
  MidiState midi;
};

struct TransportStates {
  std::map<HTASK, std::unique_ptr<TransportState>> byTask;
};

TransportState& transport() {
  auto& states = px::machine().state<TransportStates>();
  auto& slot = states.byTask[px::scheduler().currentTaskHandle()];
  if (!slot) slot = std::make_unique<TransportState>();
  return *slot;
}

}  // namespace

TransferBlocks& transferBlocks() { return transport().blocks; }
PlaybackState& playback() { return transport().playback; }
RecordingState& recording() { return transport().recording; }
MidiState& midi() { return transport().midi; }

}  // namespace wavedeck
