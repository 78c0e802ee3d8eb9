// Translated dialog templates and texts: the template keeps every byte but its texts (and its
// items' creation data), translations come from the script's language section, and no
// translated template outlives its display.
#include "install/translator/dialog_translator.h"

#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/testing/fixture.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/scripting.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace install::translator {
namespace {

// Tests TranslateDialogTemplate byte for byte against templates built by the platform's template
// builder, and tests DialogTranslator against a script file written on drive C: in SetUp.
// sampleDialog supplies a template with a menu ordinal, a font, named and custom classes, an
// ordinal item text and creation data on one item. german maps its English texts through kGerman
// and returns any other text unchanged. The machine tests run the translator inside a task, with a
// registered module that owns the SOFTSELECT dialog, and every unscripted modal fails.
constexpr char kScript[] = "C:\\SETUP\\INSTALL.INI";

px::DialogDescription sampleDialog() {
  px::DialogDescription dialog;
  dialog.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  dialog.x = 10;
  dialog.y = 20;
  dialog.cx = 200;
  dialog.cy = 120;
  // A menu given by ordinal makes the walk take its three-byte ordinal branch.
  dialog.menu = px::NameOrOrdinal::fromOrdinal(3);
  dialog.className = "";
  dialog.caption = "Select packages";
  dialog.pointSize = 8;
  dialog.faceName = "Helv";
  // The custom-class item carries three creation data bytes, which the translation must step over
  // exactly to reach the two items after it.
  dialog.items = {
      {5, 5, 60, 14, 1, WS_CHILD | WS_VISIBLE, "Button", "OK", {}},
      {70, 5, 60, 14, 2, WS_CHILD | WS_VISIBLE, "zvColourStrip", "Colours", {0x11, 0x22, 0x33}},
      {5, 30, 32, 32, 3, WS_CHILD | WS_VISIBLE, "Static", px::NameOrOrdinal::fromOrdinal(118), {}},
      {5, 70, 150, 10, 1056, WS_CHILD | WS_VISIBLE, "Static", "MB diskspace required", {}},
  };
  return dialog;
}

// The keys are the English texts; the escaped bytes are one byte each, so each translation differs
// in length from its English text and shifts every later byte.
const std::map<std::string, std::string> kGerman{
    {"Select packages", "Pakete w\x84hlen"}, {"OK", "Weiter"}, {"Colours", "Farben"},
    {"MB diskspace required", "MB Speicherplatz ben\x94tigt"}};

std::string german(std::string_view text) {
  const auto found = kGerman.find(std::string(text));
  return found == kGerman.end() ? std::string(text) : found->second;
}

TEST(TranslateDialogTemplate, OnlyTextsAndCreationDataChange) {
  const px::DialogDescription original = sampleDialog();
  const std::vector<BYTE> bytes = px::buildDialogTemplate(original);
  const auto translated = TranslateDialogTemplate(bytes, german);
  ASSERT_TRUE(translated);
  // The expected template is the original rebuilt with translated texts and every item's creation
  // data emptied, so any other changed byte fails the comparison.
  px::DialogDescription expected = original;
  expected.caption = german(original.caption);
  for (auto& item : expected.items) {
    // Ordinal texts stay as they are; only named texts are translated.
    if (!item.text.ordinal) item.text.name = german(item.text.name);
    item.creationData.clear();
  }
  EXPECT_EQ(*translated, px::buildDialogTemplate(expected));
  const auto parsed = px::parseDialogTemplate(*translated);
  ASSERT_TRUE(parsed);
  // Index 3 comes after the item whose creation data was dropped, so this proves the walk stayed
  // aligned.
  EXPECT_EQ(parsed->items[3].text.name, "MB Speicherplatz ben\x94tigt");   // the item after the creation data
  EXPECT_EQ(parsed->items[2].text, px::NameOrOrdinal::fromOrdinal(118));
}

TEST(TranslateDialogTemplate, EveryCutTemplateIsRefused) {
  const std::vector<BYTE> bytes = px::buildDialogTemplate(sampleDialog());
  // Every prefix from 0 bytes up to one byte short of the whole is refused; e.g. a 13-byte prefix
  // holds the header but ends before the menu field.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(TranslateDialogTemplate(std::span(bytes).first(size), german)) << size;
  }
}

class DialogTranslatorTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::filesystem::create_directories(hostPath("C/SETUP"));
    // The Deutsch section holds a 511-character value that fits the translation buffer exactly and
    // a 600-character value that must be cut.
    std::ofstream(hostPath("C/SETUP/INSTALL.INI"), std::ios::binary)
        << "[Deutsch]\r\nSelect packages=Pakete w\x84hlen\r\nOK=Weiter\r\nInstallation Ok=Installation beendet\r\n"
           "tarvo=Tarvo AG\r\nLong=" << std::string(511, 'L') << "\r\nTooLong=" << std::string(600, 'T') << "\r\n";
    auto resources = std::make_shared<px::ResourceTable>();
    // The dialog resource is registered under the name that the translator later loads.
    resources->addDialog("SOFTSELECT", sampleDialog());
    px::ModuleDescription module;
    module.name = "INSTTEST";
    module.fileName = "INSTTEST.EXE";
    module.resources = resources;
    module.winMain = [](HINSTANCE, HINSTANCE, LPSTR, int) { return 0; };
    px::registerModule(std::move(module));
    px::user::scripting::setUnscriptedPolicy(px::user::scripting::UnscriptedPolicy::Fail);
  }
  DialogTranslator translator;
};

TEST_F(DialogTranslatorTest, TextsComeFromTheLanguageSection) {
  // Before LoadTranslation, the text comes back unchanged.
  EXPECT_EQ(translator.TranslateText("OK"), "OK");   // inactive
  translator.LoadTranslation(kScript, "Deutsch");
  struct Case {
    const char* english;
    std::string translated;
  };
  const Case cases[] = {
      {"OK", "Weiter"},
      {"ok", "Weiter"},   // keys ignore case
      {"Cancel", "Cancel"},
      {"", ""},
      {"Long", std::string(511, 'L')},
  };
  for (const Case& c : cases) EXPECT_EQ(translator.TranslateText(c.english), c.translated) << c.english;
  // The 600 characters are cut to kTranslationChars, 511.
  EXPECT_EQ(translator.TranslateText("TooLong").size(), kTranslationChars);
  // Loading another language replaces the section name and clears the recorded slots.
  translator.LoadTranslation(kScript, "Francais");
  EXPECT_EQ(translator.TranslateText("OK"), "OK");   // no section: English
}

TEST_F(DialogTranslatorTest, FiftyDisplaysLeaveNoTemplateBehind) {
  translator.LoadTranslation(kScript, "Deutsch");
  runInTask([this] {
    const HINSTANCE instance = px::startProgram("INSTTEST");
    WNDCLASS strip{};
    strip.lpfnWndProc = DefWindowProc;
    strip.lpszClassName = "zvColourStrip";
    strip.hInstance = instance;
    strip.style = CS_GLOBALCLASS;
    // The custom class is registered globally before any dialog is created, so that the strip item
    // can be made.
    RegisterClass(&strip);
    // Global memory is measured after registration, so that only the blocks made by the displays
    // count.
    const std::uint64_t bytes_before = px::globalBytesInUse();
    // Fifty modeless displays, each destroyed at once, would leave blocks behind if any outlived
    // creation, and would fill the ten slots after ten.
    for (int display = 0; display < 50; ++display) {
      const HWND dialog = translator.TranslatedCreateDialog(
          instance, "SOFTSELECT", 0, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
      ASSERT_NE(dialog, 0);
      char caption[64] = {};
      GetWindowText(dialog, caption, sizeof caption);
      EXPECT_EQ(std::string(caption), "Pakete w\x84hlen");
      char button[64] = {};
      GetDlgItemText(dialog, 1, button, sizeof button);
      EXPECT_EQ(std::string(button), "Weiter");
      DestroyWindow(dialog);
    }
    const int result = translator.TranslatedDialogBox(instance, "SOFTSELECT", 0,
                                                      [](HWND dialog, UINT msg, WPARAM, LPARAM) -> BOOL {
                                                        // Ending in WM_INITDIALOG makes DialogBoxIndirect
                                                        // return 7 without any input.
                                                        if (msg == WM_INITDIALOG) EndDialog(dialog, 7);
                                                        return FALSE;
                                                      });
    EXPECT_EQ(result, 7);
    // No slot is taken and global use is back to where it started, so every block was freed.
    EXPECT_EQ(translator.recordedTemplates(), 0u);
    EXPECT_EQ(px::globalBytesInUse(), bytes_before);
  });
}

TEST_F(DialogTranslatorTest, MessageBoxesTranslateTextAndCaption) {
  translator.LoadTranslation(kScript, "Deutsch");
  // The box is raised inside a task; its text and caption are then read from the event log.
  runInTask([this] { translator.TranslatedMessageBox(0, "Installation Ok", "tarvo", MB_OK); });
  const auto boxes = log().ofKind("msgbox");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back()["text"], "Installation beendet");
  EXPECT_EQ(boxes.back()["caption"], "Tarvo AG");
}

}  // namespace
}  // namespace install::translator
