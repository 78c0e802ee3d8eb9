// OK in a file dialog, after the hook let it through: the name field read; a pattern or a
// directory entered; otherwise the result built from the record's buffer as it is now (one
// full path, or "dir name1 name2 ..."), its size checked, the existence rules of the flags
// applied, and the record completed.
#include "platform/commdlg/filedialog.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/shortnames.h"
#include "platform/kernel/words.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"

#include <cctype>
#include <cstring>

namespace px::commdlg {

using px::shortnames::hasWildcards;

namespace {

// Longest name-field text read; the buffer holds one more byte for the NUL that GetDlgItemText
// writes.
constexpr int kMaxNameField = 4096;

std::string nameField(HWND dialog) {
  std::string text(kMaxNameField + 1, '\0');
  GetDlgItemText(dialog, edt1, text.data(), kMaxNameField + 1);
  // The string was sized for the whole buffer, so it is cut at the first NUL and keeps only the
  // typed text: "a.wav" ends with size 5 rather than 4097.
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Adds a backslash only when there is none, so "C:\SND" becomes "C:\SND\" and the root "C:\" stays
// as it is; a name can then be appended directly.
std::string withBackslash(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

// The last component of a DOS path.
std::string lastComponent(const std::string& path) {
  // Cuts after the last backslash or colon: "c:\snd\a.wav" gives "a.wav", "d:x.wav" gives "x.wav",
  // and a bare "name" comes back whole.
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// True when the word carries a drive or directory part; several names may only name files of the
// current directory.
bool namesDirectory(const std::string& word) { return word.find_first_of("\\:") != std::string::npos; }

// The full path of a typed name whose path does not resolve (its directory is missing).
std::string composedPath(const std::string& typed) {
  // A drive-qualified name is kept as typed. A rooted one gets the current drive: "\nodir\x.wav"
  // becomes "C:\nodir\x.wav". Anything else goes under the current directory: "nodir\x.wav" in
  // C:\SND becomes "C:\SND\nodir\x.wav".
  if (typed.size() >= 2 && typed[1] == ':') return typed;
  if (!typed.empty() && typed[0] == '\\') return std::string(1, currentDriveLetter()) + ":" + typed;
  return withBackslash(currentDirectory()) + typed;
}

// A result that does not fit: the size needed goes into the first two bytes, the dialog ends
// as a failure.
void endTooSmall(HWND dialog, OPENFILENAME& ofn, std::size_t needed) {
  // The size is written only when the buffer holds both bytes, clamped to 0xFFFF, low byte first:
  // 19 needed gives 19 then 0. Nothing past these two bytes is touched.
  if (ofn.nMaxFile >= 2) {
    const WORD size = needed > 0xFFFF ? 0xFFFF : static_cast<WORD>(needed);
    ofn.lpstrFile[0] = static_cast<char>(size & 0xFF);
    ofn.lpstrFile[1] = static_cast<char>(size >> 8);
  }
  setExtendedError(FNERR_BUFFERTOOSMALL);
  // Ending with 0 makes the call return FALSE; the error set here stays, since runFileDialog
  // replaces it only on a result of -1.
  EndDialog(dialog, 0);
}

// The record's outputs shared by both kinds of result, then the end of the dialog.
void complete(HWND dialog, FileDialogState& state, const std::string& result) {
  // The record is read through the state at this point, so a buffer the hook swapped in at OK is
  // the one written. Callers have already checked that the result and its NUL fit nMaxFile.
  OPENFILENAME& ofn = *state.ofn;
  std::memcpy(ofn.lpstrFile, result.c_str(), result.size() + 1);
  // The combo's selection is 0-based and nFilterIndex 1-based, so the third type (index 2) gives
  // 3. A negative answer leaves nFilterIndex as the caller set it.
  const LRESULT type = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
  if (type >= 0) ofn.nFilterIndex = static_cast<DWORD>(type) + 1;
  // Only a template with the read-only box changes OFN_READONLY; without the box the caller's bit
  // stays.
  if (GetDlgItem(dialog, chx1)) {
    if (IsDlgButtonChecked(dialog, chx1)) ofn.Flags |= OFN_READONLY;
    else ofn.Flags &= ~OFN_READONLY;
  }
  EndDialog(dialog, 1);
}

void fileNotFound(HWND dialog, const std::string& name) {
  tellUser(dialog, name + "\nFile not found.\nPlease verify the correct file name was given.", MB_OK | MB_ICONEXCLAMATION);
}

void pathNotFound(HWND dialog, const std::string& name) {
  tellUser(dialog, name + "\nPath does not exist.\nPlease verify the correct path was given.", MB_OK | MB_ICONEXCLAMATION);
}

void invalidName(HWND dialog, const std::string& name) {
  tellUser(dialog, name + "\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
}

// Several names of the current directory: "dir name1 name2 ...".
void finishMany(HWND dialog, FileDialogState& state, const std::vector<std::string>& words) {
  // Every word is checked before anything is built; the first with a path part or a wildcard gets
  // the message and the dialog stays open.
  OPENFILENAME& ofn = *state.ofn;
  for (const std::string& word : words) {
    if (namesDirectory(word) || hasWildcards(word)) {
      invalidName(dialog, word);
      return;
    }
  }
  // "c:\snd" plus " a.wav b.wav" gives "c:\snd a.wav b.wav".
  const std::string directory = lowerText(currentDirectory());
  std::string result = directory;
  for (const std::string& word : words) result += " " + lowerText(word);
  // Size comes before existence, so a buffer that is too small ends the dialog even when a name is
  // missing.
  if (result.size() + 1 > ofn.nMaxFile) {
    endTooSmall(dialog, ofn, result.size() + 1);
    return;
  }
  if (ofn.Flags & OFN_FILEMUSTEXIST) {
    for (const std::string& word : words) {
      // withBackslash joins correctly for both "c:\snd" and "c:\". A name that resolves to a
      // directory counts as not found.
      const DosPath path = resolveDosPath(withBackslash(directory) + word);
      if (!path.exists || path.isDirectory) {
        fileNotFound(dialog, lowerText(word));
        return;
      }
    }
  }
  // The names start after the directory and one blank: "c:\snd" has size 6, so nFileOffset is 7.
  // No title or extension offset is given for several names.
  ofn.nFileOffset = static_cast<WORD>(directory.size() + 1);
  ofn.nFileExtension = 0;
  complete(dialog, state, result);
}

// The default extension for a name without one.
std::string withDefaultExtension(const OPENFILENAME& ofn, const std::string& typed) {
  if (!ofn.lpstrDefExt || !*ofn.lpstrDefExt) return typed;
  // Only a dot in the last component counts: "takes\t1" becomes "takes\t1.wav", and "a.wav" is
  // unchanged.
  if (lastComponent(typed).find('.') != std::string::npos) return typed;
  return typed + "." + ofn.lpstrDefExt;
}

void fillNameOffsets(OPENFILENAME& ofn, const std::string& result) {
  // With no backslash or colon, npos + 1 wraps to 0 and the name starts at the beginning. For
  // "c:\snd\takes\t1.wav" it is 13.
  const std::size_t nameStart = result.find_last_of("\\:") + 1;
  ofn.nFileOffset = static_cast<WORD>(nameStart);
  const std::size_t dot = result.find('.', nameStart);
  // The extension starts after the first dot of the name: "t1.wav" at 13 has its dot at 15, so 16.
  // Without a dot it points at the terminating NUL.
  ofn.nFileExtension = static_cast<WORD>(dot == std::string::npos ? result.size() : dot + 1);
  // The comparison ignores case and is made only when a default extension is given and the name
  // has a dot.
  if (ofn.lpstrDefExt && *ofn.lpstrDefExt && dot != std::string::npos &&
      lowerText(result.substr(dot + 1)) != lowerText(ofn.lpstrDefExt))
    ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  else
    ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
  // The title is cut to nMaxFileTitle - 1 characters and always ends with a NUL.
  if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
    const std::string title = result.substr(nameStart);
    const std::size_t count = std::min<std::size_t>(title.size(), ofn.nMaxFileTitle - 1);
    std::memcpy(ofn.lpstrFileTitle, title.data(), count);
    ofn.lpstrFileTitle[count] = '\0';
  }
}

// One name: its full path.
void finishOne(HWND dialog, FileDialogState& state, const std::string& typed) {
  OPENFILENAME& ofn = *state.ofn;
  const std::string name = withDefaultExtension(ofn, typed);
  const DosPath path = resolveDosPath(name);
  // A path that resolves gives its DOS form; otherwise the name is composed from the current drive
  // and directory.
  const std::string result = lowerText(path.error == 0 ? path.dosPath : composedPath(name));
  if (result.size() + 1 > ofn.nMaxFile) {
    endTooSmall(dialog, ofn, result.size() + 1);
    return;
  }
  const bool mustExist = (ofn.Flags & OFN_FILEMUSTEXIST) != 0;
  // An unresolved path means its directory is missing. Without either existence flag the composed
  // path is accepted: "nodir\x.wav" gives "c:\snd\nodir\x.wav".
  if (path.error != 0 && (mustExist || (ofn.Flags & OFN_PATHMUSTEXIST))) {
    pathNotFound(dialog, lowerText(name));
    return;
  }
  // The name check applies only to a path that resolved.
  if (path.error == 0 && !path.validName) {
    invalidName(dialog, lowerText(name));
    return;
  }
  if (mustExist && !path.exists) {
    fileNotFound(dialog, lowerText(name));
    return;
  }
  // Only Save As asks. Any answer but Yes leaves the record untouched and the dialog open, and the
  // next OK asks again.
  if (state.save && path.exists && (ofn.Flags & OFN_OVERWRITEPROMPT)) {
    const int answer = tellUser(dialog, result + " already exists.\nDo you want to replace it?",
                                MB_YESNO | MB_ICONEXCLAMATION);
    if (answer != IDYES) return;
  }
  // The offsets, the extension flag and the title are written only once the name is accepted.
  fillNameOffsets(ofn, result);
  complete(dialog, state, result);
}

}  // namespace

bool enterPattern(HWND dialog, FileDialogState& state, const std::string& typed) {
  // With no separator the whole word becomes the pattern and the current directory stays.
  const std::size_t cut = typed.find_last_of("\\:");
  if (cut != std::string::npos) {
    // "..\*.mid" enters "..", "\*.wav" and "c:\*.wav" their roots, "d:*.wav" the drive.
    const bool keepSeparator = typed[cut] == ':' || cut == 0 || typed[cut - 1] == ':';
    const std::string directory = typed.substr(0, keepSeparator ? cut + 1 : cut);
    // A bad directory part gets the message and leaves the pattern as it was.
    if (!enterTypedDirectory(dialog, state, directory)) {
      pathNotFound(dialog, lowerText(typed));
      return false;
    }
  }
  // enterTypedDirectory filled the lists with the old pattern, so they are filled again here with
  // the new one: "..\*.mid" shows "*.mid".
  state.pattern = typed.substr(cut == std::string::npos ? 0 : cut + 1);
  SetDlgItemText(dialog, edt1, state.pattern.c_str());
  refreshLists(dialog, state);
  return true;
}

bool enterTypedDirectory(HWND dialog, FileDialogState& state, const std::string& typed) {
  const DosPath path = resolveDosPath(typed);
  // Only an existing directory or drive is entered; a file name or a missing path returns false.
  if (path.error != 0 || !path.exists || !path.isDirectory) return false;
  if (!setCurrentDrive(path.drive) || changeDirectory(path.dosPath) != 0) return false;
  // The typed directory name in the field is replaced by the pattern: typing "takes" leaves
  // "*.WAV".
  SetDlgItemText(dialog, edt1, state.pattern.c_str());
  refreshLists(dialog, state);
  return true;
}

void onOk(HWND dialog, FileDialogState& state) {
  const std::vector<std::string> words = blankSeparatedWords(nameField(dialog));
  // An empty or all-blank field does nothing.
  if (words.empty()) return;
  if (words.size() > 1) {
    if (state.ofn->Flags & OFN_ALLOWMULTISELECT) finishMany(dialog, state, words);
    else invalidName(dialog, nameField(dialog));
    return;
  }
  const std::string& typed = words.front();
  // A pattern never ends the dialog, whether or not its directory is entered.
  if (hasWildcards(typed)) {
    enterPattern(dialog, state, typed);
    return;
  }
  // A directory or drive typed alone is entered and the dialog stays open.
  if (enterTypedDirectory(dialog, state, typed)) return;
  const DosPath drive = resolveDosPath(typed);
  // The name is resolved again to pick out a drive that is not ready or invalid; the message
  // quotes its first two characters, such as "a:".
  if (drive.error == doserr::kNotReady || drive.error == doserr::kInvalidDrive) {
    tellUser(dialog, "Drive " + lowerText(typed.substr(0, 2)) + " is not ready.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  finishOne(dialog, state, typed);
}

}  // namespace px::commdlg
