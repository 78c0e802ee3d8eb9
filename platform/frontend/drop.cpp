#include "platform/frontend/drop.h"

#include "platform/hw/cdrom.h"

#include <algorithm>
#include <cctype>

namespace px::frontend {

namespace {

DropHandler& handler() {
  static DropHandler h;
  return h;
}

bool isCueSheet(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".cue";
}

}  // namespace

void setDropHandler(DropHandler h) { handler() = std::move(h); }

std::string dropFiles(POINT screen, const std::vector<std::filesystem::path>& files) {
  std::string report;
  std::vector<std::filesystem::path> others;
  for (const auto& file : files) {
    if (!isCueSheet(file)) {
      others.push_back(file);
      continue;
    }
    try {
      hw::cdromDrive().insert(file);
    } catch (const std::exception& e) {
      report += file.string() + ": " + e.what() + "\n";
    }
  }
  if (others.empty()) return report;
  if (handler()) {
    handler()(screen, others);
  } else {
    report += "dropping files on a window needs drag and drop, which this build does not have yet\n";
  }
  return report;
}

}  // namespace px::frontend
