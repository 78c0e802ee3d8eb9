/*
 * Sorts files dropped from the host. Cue sheets, whose extension is matched in any case, are
 * inserted into the CD-ROM drive one at a time. All other files go together to whatever window
 * lies under the screen point. Every failure adds one line to the returned report, so an empty
 * report means every file was taken.
 */
#include "platform/frontend/drop.h"

#include "platform/hw/cdrom.h"
#include "platform/user/dragdrop/dragdrop.h"

#include <algorithm>
#include <cctype>

namespace px::frontend {

namespace {

bool isCueSheet(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".cue";
}

}  // namespace

std::string dropFiles(POINT screen, const std::vector<std::filesystem::path>& files) {
  std::string report;
  std::vector<std::filesystem::path> others;
  for (const auto& file : files) {
    if (!isCueSheet(file)) {
      others.push_back(file);
      continue;
    }
    // A sheet that fails to load is reported on its own line and does not stop the files after it.
    try {
      hw::cdromDrive().insert(file);
    } catch (const std::exception& e) {
      report += file.string() + ": " + e.what() + "\n";
    }
  }
  // Only the non-cue files are handed on, and with none of them no window is asked.
  if (!others.empty() && !user::dropHostFiles(screen, others))
    report += "no window there takes dropped files (or the files are not on a drive of the machine)\n";
  return report;
}

}  // namespace px::frontend
