// The recorder's settings in the section "Recorder" of PX-4100.INI, and the two panel
// buttons that step the card's line volume through FADERLIB.
#pragma once

#include "platform/core/types.h"

#include <cstdint>
#include <span>
#include <string>

namespace wavedeck {

// String ids of the settings file and its keys.
inline constexpr UINT IDS_INI_FILE = 1051;        // "PX-4100.INI"
inline constexpr UINT IDS_SECTION_RECORDER = 1200; // "Recorder"
inline constexpr UINT IDS_KEY_SILENTPLAY = 1201;
inline constexpr UINT IDS_KEY_DISABLEANIMATION = 1202;
inline constexpr UINT IDS_KEY_TIMEFORMAT = 1203;
inline constexpr UINT IDS_KEY_SMPTETYPE = 1204;
inline constexpr UINT IDS_KEY_SMPTEFRAME = 1205;
inline constexpr UINT IDS_KEY_PLAYLIST = 1206;
inline constexpr UINT IDS_SETTINGS_NOT_SAVED = 2075;  // "The settings could not be saved in %s. ..."

// Time formats and SMPTE types as the file stores them.
inline constexpr std::int16_t TIME_FORMAT_MSM = 301;
inline constexpr std::int16_t TIME_FORMAT_SMPTE = 302;
inline constexpr std::int16_t TIME_FORMAT_SAMPLES = 303;
inline constexpr std::int16_t SMPTE_24 = 201;
inline constexpr std::int16_t SMPTE_25 = 202;
inline constexpr std::int16_t SMPTE_30 = 203;
inline constexpr std::int16_t SMPTE_USER = 204;

// The six settings with their built-in values.
struct RecorderSettings {
  std::int16_t silentPlay = 1;
  std::int16_t disableAnimation = 0;
  std::int16_t timeFormat = TIME_FORMAT_MSM;
  std::int16_t smpteType = SMPTE_30;
  std::int16_t smpteFrame = 30;
  std::int16_t playList = 0;
};

// Which values a setting takes from the file; anything else leaves the built-in value.
enum class SettingRule { Flag, TimeFormat, SmpteType, SmpteFrame };

struct SettingEntry {
  UINT keyStringId;
  std::int16_t RecorderSettings::*value;
  SettingRule rule;
};

// The settings table, read and written in this order.
inline constexpr SettingEntry kRecorderSettingsTable[] = {
    {IDS_KEY_SILENTPLAY, &RecorderSettings::silentPlay, SettingRule::Flag},
    {IDS_KEY_DISABLEANIMATION, &RecorderSettings::disableAnimation, SettingRule::Flag},
    {IDS_KEY_TIMEFORMAT, &RecorderSettings::timeFormat, SettingRule::TimeFormat},
    {IDS_KEY_SMPTETYPE, &RecorderSettings::smpteType, SettingRule::SmpteType},
    {IDS_KEY_SMPTEFRAME, &RecorderSettings::smpteFrame, SettingRule::SmpteFrame},
    {IDS_KEY_PLAYLIST, &RecorderSettings::playList, SettingRule::Flag},
};

// The Windows directory + "\" + string 1051; empty when the string cannot be loaded.
std::string BuildIniPath(HINSTANCE instance);

// Reads each key with the default -1: a missing key or an explicit -1 keeps the built-in
// value, as does a value outside what the setting takes; flags read any other value as 1.
void ReadIniSettings(HINSTANCE instance, UINT sectionStringId, std::span<const SettingEntry> table,
                     RecorderSettings& settings);
// Writes every key with "%d" (the profile writer leaves a key that already holds its value, so
// a file that has them all is not rewritten). FALSE when a key whose value differs from
// `atStart` is not taken (disk full, file or drive write-protected): a choice made since the
// start is lost. A key still at its start value that cannot be added loses nothing.
BOOL WriteIniSettings(HINSTANCE instance, UINT sectionStringId, std::span<const SettingEntry> table,
                      const RecorderSettings& settings, const RecorderSettings& atStart);

// One volume step on a mixer channel, refused as a whole when either side would reach the
// end of its range; after a step the mixer program's window (zvMixerWClass) is asked to
// repaint.
inline constexpr WORD kVolumeStep = 4681;
void VolumeUp(HWND window, WORD channel);
void VolumeDown(HWND window, WORD channel);

}  // namespace wavedeck
