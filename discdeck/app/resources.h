// DISCDECK's resources and its registration as the program module DISCDECK.EXE.
#pragma once

#include "platform/core/types.h"
#include "platform/kernel/resources.h"

#include <memory>
#include <string_view>
#include <vector>

namespace discdeck {

inline constexpr std::string_view kModuleName = "DISCDECK";
inline constexpr std::string_view kFileName = "DISCDECK.EXE";

inline constexpr char kMenuName[] = "cdSysMenu";
inline constexpr char kHostedMenuName[] = "cdSysMenu1";
inline constexpr char kAcceleratorName[] = "ZVCDPLAYER";
inline constexpr char kAppIconName[] = "AppIcon";
inline constexpr char kHostedIconName[] = "AppIcon1";
inline constexpr char kAboutDialogName[] = "ABOUTBOX";
inline constexpr char kAboutHostedDialogName[] = "ABOUTBOX1";

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

std::shared_ptr<const px::ResourceTable> playerResources();
void addPlayerStrings(px::ResourceTable& table);
void addPlayerMenus(px::ResourceTable& table);
void addPlayerDialogs(px::ResourceTable& table);
// Edit Titles, Edit Track Description, Edit Program and Maintain Disc Database.
void addDatabaseDialogs(px::ResourceTable& table);
void addPlayerIcons(px::ResourceTable& table);
void addPlayerBitmaps(px::ResourceTable& table);

// Registers DISCDECK (and COMMON, ZVUI, FADERLIB). Idempotent.
void registerPlayerModule();

}  // namespace discdeck
