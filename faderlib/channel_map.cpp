/*
 * Keeps the channel-to-aux-device map in per-machine state, shared by every caller. deviceSlot
 * turns a channel into its index in kMappableChannels. mapChannel sets the Device entry at that
 * index and the channel's Exists flag. deviceOfChannel reads the Device entry whatever the flag
 * says, so before any mapping every mappable channel addresses device 0.
 */
#include "faderlib/channel_map.h"

#include "platform/core/machine.h"

#include <algorithm>

namespace faderlib {

namespace {

// Linear search of the eight mappable channels; channels such as 1 or 7 have no slot.
std::optional<std::size_t> deviceSlot(BYTE channel) {
  const auto found = std::find(kMappableChannels.begin(), kMappableChannels.end(), channel);
  if (found == kMappableChannels.end()) return std::nullopt;
  return static_cast<std::size_t>(found - kMappableChannels.begin());
}

}  // namespace

AuxChannelMap& channelMap() { return px::machine().state<AuxChannelMap>(); }

void resetChannelMap() { channelMap() = AuxChannelMap{}; }

// Only the low byte counts, so 259 (0x103) is channel 3.
BYTE channelNumber(WORD channel) { return static_cast<BYTE>(channel & 0xFF); }

std::optional<UINT> deviceOfChannel(WORD channel) {
  const auto slot = deviceSlot(channelNumber(channel));
  if (!slot) return std::nullopt;
  return channelMap().Device[*slot];
}

std::optional<BYTE> channelOfProduct(WORD manufacturerId, WORD productId) {
  if (manufacturerId != kCardManufacturerId) return std::nullopt;
  for (const ProductChannel& row : kProductTable)
    if (row.productId == productId) return row.channel;
  return std::nullopt;
}

void mapChannel(BYTE channel, UINT device) {
  const auto slot = deviceSlot(channel);
  if (!slot) return;
  channelMap().Device[*slot] = static_cast<WORD>(device);
  // Exists is indexed by channel, not by slot: channel 10 sets Exists[10] but Device[7].
  channelMap().Exists[channel] = 1;
}

}  // namespace faderlib
