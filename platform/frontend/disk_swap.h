// The disk-swap key: with the CD-ROM drive's tray open it closes the tray, with the disc that
// lay on it (or the --cd disc when it was taken out); otherwise, with a disk set in a
// removable drive (`--drive A=DIR1,DIR2,...`), it puts the set's next disk in the drive, as PC
// emulators offer one. The SDL2 window takes it from the keyboard and says in its title what
// it does; a script presses it with `key ctrl+f4`.
#pragma once

#include <string_view>

namespace px::frontend {

inline constexpr std::string_view kSwapDiskChord = "ctrl+f4";
inline constexpr std::string_view kSwapDiskKeyName = "Ctrl+F4";

// Whether a script's key chord is the swap key (letters in any case).
bool isSwapDiskChord(std::string_view chord);

}  // namespace px::frontend
