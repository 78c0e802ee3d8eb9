#include "wavedeck/strings.h"

#include "wavedeck/settings.h"

namespace wavedeck {

void addRecorderStrings(px::ResourceTable& table) {
  table.addStrings({
      {IDS_INI_FILE, "PX-4100.INI"},
      {IDS_SECTION_RECORDER, "Recorder"},
      {IDS_KEY_SILENTPLAY, "SilentPlay"},
      {IDS_KEY_DISABLEANIMATION, "DisableAnimation"},
      {IDS_KEY_TIMEFORMAT, "TimeFormat"},
      {IDS_KEY_SMPTETYPE, "SMPTEType"},
      {IDS_KEY_SMPTEFRAME, "SMPTEFrame"},
      {IDS_KEY_PLAYLIST, "PlayList"},
  });
}

}  // namespace wavedeck
