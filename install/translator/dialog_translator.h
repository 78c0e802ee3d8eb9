// DialogTranslator: the installer's texts are English in its templates and literals and are
// translated at run time through the script: the section named like the chosen language
// holds "<English text>=<translation>". Every dialog is built from a copy of its template with
// the caption and every control text translated; message boxes translate text and caption.
#pragma once

#include "platform/core/types.h"
#include "platform/user/dialogs/dialogs.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace install::translator {

inline constexpr std::size_t kTranslationChars = 511;
inline constexpr std::size_t kTemplateSlots = 10;
inline constexpr std::size_t kSlotNameChars = 20;

// The template with its caption and item texts passed through `translate`; every other byte
// is copied, and each item's creation data is replaced by a count of 0. Nothing when the
// template ends inside a field.
std::optional<std::vector<BYTE>> TranslateDialogTemplate(std::span<const BYTE> in,
                                                         const std::function<std::string(std::string_view)>& translate);

class DialogTranslator {
 public:
  // The translation of an English text (the text itself when inactive or not translated).
  std::string TranslateText(std::string_view english) const;
  // The value of `key` in the language's section (Windows reader, up to `size_chars` - 1
  // characters), or `fallback`.
  std::string LanguageValue(std::string_view key, std::string_view fallback, std::size_t size_chars) const;
  // Every key looked up in the language's section since the start, each once: a section
  // that lacks one shows the English text, or for a name such as "Queryendsession" the name.
  const std::set<std::string>& askedKeys() const { return asked_keys_; }
  void LoadTranslation(std::string_view script_file, std::string_view language);
  void FreeTranslation();
  bool active() const { return active_; }
  const std::string& language() const { return language_; }

  // A new block holding the translated template, sized to what it holds; 0 when the dialog
  // resource is missing or malformed.
  HGLOBAL LoadTranslatedDialog(LPCSTR dialog_name, HINSTANCE instance);
  // Modal and modeless displays: each builds its own translated template and frees it once
  // the dialog has ended (modal) or has been created (modeless).
  int TranslatedDialogBox(HINSTANCE instance, LPCSTR dialog_name, HWND owner, DLGPROC proc);
  HWND TranslatedCreateDialog(HINSTANCE instance, LPCSTR dialog_name, HWND owner, DLGPROC proc);
  int TranslatedMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT style) const;

  // Records a template in the first free slot (1), or 0 when all ten are taken.
  int CacheDialogTemplate(std::string_view dialog_name, HGLOBAL handle);
  // Templates recorded and not yet freed.
  std::size_t recordedTemplates() const;

 private:
  struct Slot {
    std::string name;
    HGLOBAL handle = 0;
  };
  void release(HGLOBAL handle);

  bool active_ = false;
  std::string script_file_;
  std::string language_;
  std::array<Slot, kTemplateSlots> slots_{};
  mutable std::set<std::string> asked_keys_;
};

}  // namespace install::translator
