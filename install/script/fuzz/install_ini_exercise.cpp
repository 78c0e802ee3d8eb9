/*
 * Writes one input as C:\SETUP\INSTALL.INI in the machine folder, flushes the profile cache, then
 * runs a single ProfileReader through each table loader and checks each result against its limits.
 * The checks are joined with &&, so the first failure skips the later loaders. The default filter
 * and the language mask are loaded either way. The result also requires the reader's file slots to
 * be all free again once every loader has run.
 */
#include "install/script/fuzz/install_ini_exercise.h"

#include "install/engine/install_engine.h"
#include "install/profile/profile_reader.h"
#include "install/script/script_tables.h"
#include "platform/kernel/profile.h"

#include <fstream>
#include <string>

namespace install::fuzzing {

namespace {

constexpr char kScript[] = "C:\\SETUP\\INSTALL.INI";

bool optionsFit(profile::ProfileReader& reader) {
  script::OptionTable options;
  script::LoadInstallOptions({reader, kScript}, options);
  // The loader returns before pushing a tenth record, so a full table stays below
  // kOptionTableRecords.
  if (options.size() >= script::kOptionTableRecords) return false;
  for (const auto& line : reader.ReadProfileSectionLines("Install Options", kScript)) {
    // Each raw [Install Options] line, once expanded, must fit in kExpandedTextChars.
    if (script::ExpandVariables(line, options, "English").size() > script::kExpandedTextChars) return false;
  }
  // Run only to walk the option table; the result is not checked.
  script::LookupOptionPath(options, "MAIN");
  return true;
}

bool disksFit(profile::ProfileReader& reader) {
  auto disks = script::LoadDiskTable({reader, kScript}, "C:\\SETUP");
  // An unreadable [Disks] section gives no table, so there is nothing to check.
  if (!disks) return true;
  for (const auto& disk : *disks) {
    if (disk.name.size() > script::kDiskNameChars) return false;
  }
  script::FindDisk(*disks, "Disk");
  return true;
}

bool packagesFit(profile::ProfileReader& reader, bool windows95) {
  const auto packages = script::LoadPackageTable({reader, kScript}, windows95);
  if (packages.size() > script::kPackageTableRecords) return false;
  for (const auto& package : packages) {
    // These are the limits of PackageRecord's name, version and description.
    if (package.name.size() > 55 || package.version.size() > 5 || package.description.size() > 29) return false;
  }
  return true;
}

bool archiveLinesFit(profile::ProfileReader& reader) {
  for (const auto& line : reader.ReadProfileSectionLines("Archive", kScript)) {
    if (engine::ParseArchiveEntry(line).disk.size() > script::kDiskNameChars) return false;
    script::EntryLine entry(line);
    // Eight field reads run past the end of short lines too.
    for (int i = 0; i < 8; ++i) entry.field();
  }
  // Reading with a room of 64 must give at most 63 characters.
  return reader.ReadProfileSection("Archive", "1", "d", 64, kScript).size() <= 63;
}

}  // namespace

bool exerciseInstallScript(const std::filesystem::path& machineDir, const std::uint8_t* data, std::size_t size) {
  std::filesystem::create_directories(machineDir / "C" / "SETUP");
  {
    // Truncating keeps no tail from a longer earlier input, and closing the scope closes the file
    // before any read.
    std::ofstream out(machineDir / "C" / "SETUP" / "INSTALL.INI", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  px::flushProfileCache();
  profile::ProfileReader reader;
  const bool fit = optionsFit(reader) && disksFit(reader) && packagesFit(reader, false) && packagesFit(reader, true) &&
                   archiveLinesFit(reader);
  script::LoadDefaultFilter({reader, kScript}, "English");
  script::LanguageMask({reader, kScript}, "Deutsch");
  // Both conditions must hold: the tables fit, and every file slot is free.
  return fit && reader.slots().freeSlots() == profile::kFileSlotCount;
}

}  // namespace install::fuzzing
