#include "cdtools/cdline/cdline.h"

#include "cdtools/cdline/menubox.h"
#include "cdtools/drivelines/configsys.h"

#include <array>

namespace cdline {

namespace {

using px::dos::DosSession;

constexpr ScreenPosition kMenuPlace{17, 5};

// The type menu until Enter or Escape: Left and Right run it again. The selected type
// index, or nothing when the user left.
std::optional<int> chooseType(DosSession& session, const CdlineTexts& texts, int readType) {
  MenuBox menu = newMenuBox();
  const std::array<std::string, 3> items = {texts.title, texts.typeNone, texts.typeIde};
  loadMenuTexts(menu, items);
  placeMenu(menu, kMenuPlace.column, kMenuPlace.row);
  selectMenuItem(menu, readType + 1);
  for (;;) {
    switch (runMenu(menu, session)) {
      case kKeyLeft:
      case kKeyRight: continue;
      case kKeyEnter: return menu.selected - 1;
      default: return std::nullopt;
    }
  }
}

// Rewrites config.sys with the chosen type alone; true when the new file is in place.
bool writeChoice(const std::string& path, int type) {
  if (path.empty()) return false;
  const std::string line = cdtools::newDriverLine(cdtools::kTypeSwitches[static_cast<std::size_t>(type)]);
  return cdtools::rewriteConfigSys(path, line, cdtools::kCdLineRules) == cdtools::RewriteResult::Written;
}

void showEndText(px::dos::TextScreen& screen, const std::string& text) {
  screen.textColor(7);
  screen.textBackground(0);
  screen.clear();
  screen.gotoXY(1, 1);
  screen.cputs(text);
}

}  // namespace

int runCdline(DosSession& session, const CdlineTexts& texts) {
  const cdtools::ConfigSysReading reading = cdtools::readConfigSys(cdtools::kCdLineRules);
  session.screen().clear();
  const std::optional<int> type = chooseType(session, texts, reading.settings.type);
  std::string endText = texts.aborted;
  if (type) endText = writeChoice(reading.path, *type) ? texts.written : texts.nothingWritten;
  showEndText(session.screen(), endText);
  return 0;
}

}  // namespace cdline
