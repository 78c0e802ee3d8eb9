// The sample size and channel labels of the panel and the information dialogs: "8-bit\t"
// (string 1022) and "16-bit\t" (1023), "Mono\t" (1019) and "Stereo\t" (1020). A file of any
// other size or channel count (it opens; the device and the sample code refuse it later) is
// labelled with what it says, "12-bit\t" or "6 channels\t", never as one of those four.
#pragma once

#include "platform/core/types.h"

#include <string>

namespace wavedeck {

std::string BitsLabel(WORD bitsPerSample);
std::string ChannelsLabel(WORD channels);

}  // namespace wavedeck
