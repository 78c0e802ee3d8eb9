/*
 * Reads and writes the recorder settings in the profile file and steps a mixer channel's volume.
 * The read and write walks go through a table of key string ids, each with a member of
 * RecorderSettings, in table order. Section and key names are loaded into two WorkBuffers that are
 * freed on every return. VolumeUp and VolumeDown share stepVolume, which writes back only when
 * neither half of the volume reaches its end.
 */
#include "wavedeck/settings.h"

#include "faderlib/faderlib.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"
#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

constexpr int kWorkBufferBytes = 256;

// The two 256-byte work buffers of the settings walk, freed on every way out.
class WorkBuffer {
 public:
  // When LocalAlloc fails, text_ stays null; both walks check for that before loading any string.
  WorkBuffer() : handle_(LocalAlloc(LMEM_MOVEABLE, kWorkBufferBytes)) {
    if (handle_) text_ = static_cast<char*>(LocalLock(handle_));
  }
  ~WorkBuffer() {
    if (handle_) {
      LocalUnlock(handle_);
      LocalFree(handle_);
    }
  }
  // Copying is refused because two owners would unlock and free the same handle.
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  char* text() const { return text_; }

 private:
  HLOCAL handle_;
  char* text_ = nullptr;
};

bool takes(SettingRule rule, std::int16_t value) {
  switch (rule) {
    case SettingRule::Flag: return true;
    case SettingRule::TimeFormat: return value >= TIME_FORMAT_MSM && value <= TIME_FORMAT_SAMPLES;
    case SettingRule::SmpteType: return value >= SMPTE_24 && value <= SMPTE_USER;
    case SettingRule::SmpteFrame: return value >= 1 && value <= 99;
  }
  // Reached only for a rule value outside the four enumerators.
  return false;
}

void postMixerRepaint() {
  if (HWND mixer = FindWindow("zvMixerWClass", nullptr)) PostMessage(mixer, WM_PAINT, 0, 0);
}

// Reads the channel's two halves, applies `step` to each and writes them back unless one
// reached `limit`.
template <typename Step>
void stepVolume(WORD channel, Step step, WORD limit) {
  DWORD volume = 0;
  MIXGETVOLUME(channel, &volume);
  // For VolumeUp, a half of 60000 becomes 64681, but any half of 60854 or more becomes 65535, so
  // the whole step is refused.
  const WORD high = step(HIWORD(static_cast<LPARAM>(volume)));
  const WORD low = step(LOWORD(static_cast<LPARAM>(volume)));
  if (high == limit || low == limit) return;
  MIXSETVOLUME(channel, static_cast<DWORD>(MAKELONG(low, high)));
  postMixerRepaint();
}

}  // namespace

std::string BuildIniPath(HINSTANCE instance) {
  char name[kWorkBufferBytes];
  if (LoadString(instance, IDS_INI_FILE, name, sizeof name) == 0) return {};
  return px::windowsDirectory() + "\\" + name;
}

void ReadIniSettings(HINSTANCE instance, UINT sectionStringId, std::span<const SettingEntry> table,
                     RecorderSettings& settings) {
  WorkBuffer section, key;
  if (!section.text() || !key.text()) return;
  if (LoadString(instance, sectionStringId, section.text(), kWorkBufferBytes) == 0) return;
  const std::string path = BuildIniPath(instance);
  for (const SettingEntry& entry : table) {
    // A key string that cannot be loaded ends the walk, so the later entries keep their current
    // values.
    if (LoadString(instance, entry.keyStringId, key.text(), kWorkBufferBytes) == 0) return;
    // The narrowing maps a stored 65535 to -1, so that value also counts as a missing key.
    const auto value = static_cast<std::int16_t>(GetPrivateProfileInt(section.text(), key.text(), -1, path.c_str()));
    if (value == -1 || !takes(entry.rule, value)) continue;
    settings.*entry.value = entry.rule == SettingRule::Flag ? static_cast<std::int16_t>(value != 0) : value;
  }
}

BOOL WriteIniSettings(HINSTANCE instance, UINT sectionStringId, std::span<const SettingEntry> table,
                      const RecorderSettings& settings, const RecorderSettings& atStart) {
  WorkBuffer section, key;
  // Nothing written means no choice is lost, so a failed setup answers TRUE.
  if (!section.text() || !key.text()) return TRUE;
  if (LoadString(instance, sectionStringId, section.text(), kWorkBufferBytes) == 0) return TRUE;
  const std::string path = BuildIniPath(instance);
  BOOL choicesKept = TRUE;
  for (const SettingEntry& entry : table) {
    if (LoadString(instance, entry.keyStringId, key.text(), kWorkBufferBytes) == 0) return choicesKept;
    // Sixteen bytes hold any 16-bit value in "%d": at most six characters plus the terminator.
    char text[16];
    wsprintf(text, "%d", static_cast<int>(settings.*entry.value));
    const bool changed = settings.*entry.value != atStart.*entry.value;
    if (!WritePrivateProfileString(section.text(), key.text(), text, path.c_str()) && changed) choicesKept = FALSE;
  }
  return choicesKept;
}

void VolumeUp(HWND, WORD channel) {
  stepVolume(channel, [](WORD half) { return half < 60855 ? static_cast<WORD>(half + kVolumeStep) : WORD{65535}; }, 65535);
}

void VolumeDown(HWND, WORD channel) {
  // A half of 4681 or less goes to 0, which refuses the step; a half of 4682 gives 1.
  stepVolume(channel, [](WORD half) { return half > kVolumeStep ? static_cast<WORD>(half - kVolumeStep) : WORD{0}; }, 0);
}

}  // namespace wavedeck
