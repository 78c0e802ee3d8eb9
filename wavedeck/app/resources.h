// The recorder's resources (strings, menus, accelerators, dialog templates, icon and the
// panel's bitmaps) and the registration of the program module WAVEDECK.
#pragma once

#include "platform/core/types.h"
#include "platform/kernel/resources.h"

#include <memory>
#include <string_view>

namespace wavedeck {

inline constexpr std::string_view kModuleName = "WAVEDECK";
inline constexpr std::string_view kFileName = "WAVEDECK.EXE";

// Resource names.
inline constexpr WORD IDR_ACCELERATORS = 1;
inline constexpr WORD IDR_PANEL_FILE_MENU = 500;
inline constexpr WORD IDR_PANEL_SYSTEM_MENU = 501;
inline constexpr char kEditViewMenuName[] = "WAVEDECK";
inline constexpr char kAppIconName[] = "AppIcon";
inline constexpr char kDocManagerDialogName[] = "DOCMANAGER";
inline constexpr char kAboutDialogName[] = "ABOUTBOX";

// The whole resource table of the recorder (built once per process).
std::shared_ptr<const px::ResourceTable> recorderResources();

// Parts of the table, by kind.
void addRecorderMenus(px::ResourceTable& table);
void addRecorderAccelerators(px::ResourceTable& table);
void addRecorderDialogs(px::ResourceTable& table);
void addRecorderIcon(px::ResourceTable& table);

// The picture of "AppIcon", 32 x 32 in the 16 standard colours, as the icon resource holds it
// (a 4-bit DIB of double height: colour rows, then the AND mask).
std::vector<BYTE> appIconResource();

// Registers the program module WAVEDECK (and the libraries it imports: COMMON, ZVUI,
// FADERLIB). Idempotent.
void registerRecorderModule();

}  // namespace wavedeck
