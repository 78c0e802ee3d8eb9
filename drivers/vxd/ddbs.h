// The device descriptor blocks of the two drivers (exported under ordinal 1 as wavecard_DDB
// and msuartio_DDB); each driver fills in its control and API procedures.
#pragma once

#include "platform/vmm/devices.h"

namespace vxd {

struct DdbTemplate {
  const char* name;
  std::uint16_t deviceNumber;
};

inline constexpr DdbTemplate kWavecardDdb{"wavecard", 0x3023};
inline constexpr DdbTemplate kUartioDdb{"msuartio", 0x044C};

// SDK version 0x0400, version 4.0, init order 0x80000000, no service table; the one API
// procedure serves V86 and protected-mode callers.
inline px::vmm::Ddb makeDdb(const DdbTemplate& t, px::vmm::ControlProc control, px::vmm::ApiProc api) {
  px::vmm::Ddb d;
  d.sdkVersion = 0x0400;
  d.deviceNumber = t.deviceNumber;
  d.versionMajor = 4;
  d.versionMinor = 0;
  d.name = px::vmm::ddbName(t.name);
  d.initOrder = 0x80000000;
  d.control = control;
  d.v86Api = api;
  d.pmApi = api;
  return d;
}

}  // namespace vxd
