// FINDFILE: a small program that calls the browse library as the recorder's Browse button
// does: LoadLibrary of "filescan.dll" in its own directory, GetProcAddress("zfdFindFile"),
// one call with its command line as the path; its window then shows the result and the path.
#pragma once

namespace filescan {

inline constexpr const char* kCallerModuleName = "FINDFILE";
inline constexpr const char* kCallerClassName = "FindFileCaller";

void registerCallerModule();

}  // namespace filescan
