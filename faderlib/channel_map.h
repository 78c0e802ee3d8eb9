// AuxChannelMap: the library's only state, one copy in its data segment for every client.
#pragma once

#include "platform/core/types.h"

#include <array>
#include <cstddef>
#include <optional>

namespace faderlib {

inline constexpr std::size_t kChannelCount = 20;
inline constexpr WORD kCardManufacturerId = 66;

// The eight channels that have a device entry, in AuxChannelMap.Device order.
inline constexpr std::array<BYTE, 8> kMappableChannels = {0, 2, 3, 4, 5, 6, 9, 10};

// MIXINIT's product table (manufacturer 66): product id -> channel.
struct ProductChannel {
  WORD productId;
  BYTE channel;
};
inline constexpr std::array<ProductChannel, 8> kProductTable = {{
    {16, 6},
    {17, 4},
    {18, 3},   // CD audio
    {19, 2},
    {20, 9},
    {21, 10},
    {22, 5},   // wave
    {23, 0},   // MIDI
}};

struct AuxChannelMap {
  std::array<WORD, kChannelCount> Exists{};               // 1 = MIXINIT found the channel's device
  std::array<WORD, kMappableChannels.size()> Device{};   // aux device per mappable channel
};

// The map in the library's data segment (one per machine, shared by every client task).
AuxChannelMap& channelMap();
// A freshly loaded data segment: every flag and device entry 0.
void resetChannelMap();

// Only the channel argument's low byte counts.
BYTE channelNumber(WORD channel);
// The aux device a channel addresses (its Device entry, whatever its Exists flag), or none
// for channels without a device entry.
std::optional<UINT> deviceOfChannel(WORD channel);
// The channel MIXINIT maps a device of this manufacturer and product to, if any.
std::optional<BYTE> channelOfProduct(WORD manufacturerId, WORD productId);
// Records that `channel` (a mappable one) is served by aux device `device`.
void mapChannel(BYTE channel, UINT device);

}  // namespace faderlib
