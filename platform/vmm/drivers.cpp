/*
 * Keeps a process-wide list of driver registrations, held outside the per-machine state; the first
 * registration of a name wins and later ones with the same name are dropped.
 */
#include "platform/vmm/drivers.h"

#include <algorithm>

namespace px::vmm {

namespace {

std::vector<DriverRegistration>& list() {
  static std::vector<DriverRegistration> drivers;
  return drivers;
}

}  // namespace

void registerDriver(const DriverRegistration& driver) {
  auto& drivers = list();
  const auto same = [&driver](const DriverRegistration& d) { return d.name == driver.name; };
  if (std::none_of(drivers.begin(), drivers.end(), same)) drivers.push_back(driver);
}

const std::vector<DriverRegistration>& registeredDrivers() { return list(); }

}  // namespace px::vmm
