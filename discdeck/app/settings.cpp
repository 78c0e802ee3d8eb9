// [CD Player] StopFrame and StartFrame: the frame window of the muted probe plays.
#include "discdeck/app/window.h"
#include "discdeck/player_state.h"

#include "platform/kernel/profile.h"
#include "platform/kernel/resources.h"

#include <cstdio>

namespace discdeck {

namespace {

constexpr UINT IDS_SECTION = 1039;

struct SettingSlot {
  UINT keyId;
  int PlayerState::*value;
};

constexpr SettingSlot kSettings[] = {
    {1041, &PlayerState::StopFrame},
    {1042, &PlayerState::StartFrame},
};

constexpr int kBuiltInStop = 5;
constexpr int kBuiltInStart = 0;
constexpr int kLargestFrame = 60;

}  // namespace

void ReadIniSettings() {
  PlayerState& p = player();
  char section[32] = {};
  if (LoadString(p.Instance, IDS_SECTION, section, sizeof section) == 0) return;
  for (const SettingSlot& slot : kSettings) {
    char key[32] = {};
    if (LoadString(p.Instance, slot.keyId, key, sizeof key) == 0) break;
    const int value = static_cast<short>(GetPrivateProfileInt(section, key, -1, texts().settingsPath));
    if (value != -1) p.*slot.value = value;
  }
  // The window must lie in the first second and be ordered; negative values are refused too.
  if (p.StartFrame >= p.StopFrame || p.StartFrame > kLargestFrame || p.StopFrame > kLargestFrame || p.StartFrame < 0 ||
      p.StopFrame < 0) {
    p.StartFrame = kBuiltInStart;
    p.StopFrame = kBuiltInStop;
  }
}

bool WriteIniSettings() {
  PlayerState& p = player();
  char section[32] = {};
  if (LoadString(p.Instance, IDS_SECTION, section, sizeof section) == 0) return true;
  for (const SettingSlot& slot : kSettings) {
    char key[32] = {};
    if (LoadString(p.Instance, slot.keyId, key, sizeof key) == 0) break;
    char text[16] = {};
    std::snprintf(text, sizeof text, "%d", p.*slot.value);
    // The first key the file does not take ends the writing; the caller tells once.
    if (!WritePrivateProfileString(section, key, text, texts().settingsPath)) return false;
  }
  return true;
}

}  // namespace discdeck
