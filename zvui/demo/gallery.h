// ZVGALLERY: a small program (not part of the library) that shows one dialog with all ten of
// the library's classes, an "Options >>" area and a button that opens the library's message
// box. Scripts use it to look at the controls on the screen.
#pragma once

namespace zvui {

inline constexpr const char* kGalleryModuleName = "ZVGALLERY";

// Control ids of the gallery dialog that scripts and checks name.
inline constexpr int kGalleryBuddyId = 106;
inline constexpr int kGallerySpinId = 107;
inline constexpr int kGalleryOptionsId = 120;
inline constexpr int kGalleryMessageId = 122;

void registerGalleryModule();

}  // namespace zvui
