// The files pxrun's options name: no output may be a file another option reads (the script,
// the WAV file recorded from, the disc's CUE sheet and every file it names) or a file another
// output writes, since writing it would destroy what is read, or one output would overwrite the
// other.
#pragma once

#include "platform/frontend/options.h"

#include <string>

namespace px::frontend {

// The first output that is the same file as an input or as another output, said naming both
// options ("--wave-out in.wav is the same file as --wave-in in.wav: ..."); "" when none. Two
// names are the same file when they are the same file on the disk (also through a link), or the
// same path once resolved (a file not made yet). Reads the CUE sheet of --cd and writes nothing:
// a sheet that cannot be read is said here ("--cd disc.cue: ..."), before any output is made.
std::string outputClash(const Options& options);

}  // namespace px::frontend
