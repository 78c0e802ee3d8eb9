// config.sys on the virtual drives: found on the first of drives C to Z that has one, read line
// by line (CR, LF and CR LF each end a line, a ^Z ends the text), and rewritten with the new
// driver line on top. The rewrite goes to a temporary file beside config.sys that then
// replaces it in one step, so a failure at any point leaves the old file as it was; kept lines
// are written exactly as read, each with its own line end, however long.
#pragma once

#include "cdtools/drivelines/driverline.h"

#include <string>
#include <string_view>

namespace cdtools {

struct ConfigSysReading {
  std::string path;                // "D:\config.sys"; empty when no drive has one
  DriverLineSettings settings;     // the defaults when there is no file
};

// Tries "<letter>:\config.sys" for C to Z in order; the first that opens is read with the
// program's rules.
ConfigSysReading readConfigSys(const DriverLineRules& rules);

enum class RewriteResult {
  Written,
  NotReopened,   // the file could not be opened again for reading: nothing written
  WriteFailed,   // the new text could not be written or put in place: the old file stays
};

// Rewrites `path` with `newLine` first and every line that is not a driver line after it.
RewriteResult rewriteConfigSys(const std::string& path, std::string_view newLine, const DriverLineRules& rules);

// The name of a file that does not exist yet in the directory of `path`, for the rewrite.
std::string temporaryNameBeside(const std::string& path);

}  // namespace cdtools
