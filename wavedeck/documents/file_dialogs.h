// What the file dialogs (New, Open with its preview, Save As, the file information) keep for
// one copy of the recorder, inside the documents component.
#pragma once

#include "wavedeck/documents/documents.h"

#include "platform/commdlg/commdlg.h"
#include "platform/mmsystem/wave.h"
#include "wavedeck/transport/midi.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wavedeck::documents_detail {

inline constexpr char kNewDialogName[] = "NEW";
inline constexpr char kOpenTemplateName[] = "WDFILEOPEN";
inline constexpr char kSaveTemplateName[] = "WDFILESAVE";
inline constexpr char kSaveOptionsDialogName[] = "SAVEAS_OPTIONS";
inline constexpr char kWaveInfoDialogName[] = "FILEWAVEINFO";
inline constexpr char kMidiInfoDialogName[] = "FILEMIDIINFO";

// Strings of the file dialogs.
inline constexpr UINT IDS_OPEN_FILTER = 1014;
inline constexpr UINT IDS_SAVE_FILTER = 1037;
inline constexpr UINT IDS_EMBED_OPEN_FILTER = 1060;
inline constexpr UINT IDS_WAV_EXTENSION = 1055;  // "wav"
inline constexpr UINT IDS_STOP_TEXT = 1058;      // "&Stop"
inline constexpr UINT IDS_PLAY_TEXT = 1059;      // "&Play"
inline constexpr UINT IDS_FILE_EXISTS = 2022;    // "File '%s' already exists!"
inline constexpr UINT IDS_OVERWRITE = 2023;      // "Do you want to overwrite it?"
inline constexpr UINT IDS_ALREADY_OPEN = 2063;   // "File '%s' is already open."

// Controls of the file dialogs: the common dialog's own and the recorder's.
inline constexpr int IDC_FILE_NAME = edt1;
inline constexpr int IDC_FILE_TYPES = cmb1;
inline constexpr int IDC_PLAY = 101;     // Open: Play / Stop
inline constexpr int IDC_OPTIONS = 101;  // Save As: Options...
inline constexpr int IDC_INFO = 102;
inline constexpr int IDC_BROWSE = 103;

// The save options.
inline constexpr UINT SAVE_PCM = 101;
inline constexpr UINT SAVE_ADPCM = 102;

// The file the information dialog describes while the Open dialog runs: the previewed file.
struct InfoFile {
  std::string path;  // full, lower case
  WORD kind = DOC_WAVE;
  WORD buffer = 0;   // wave: its buffer while the dialog shows
  MidiState midi;    // MIDI: its length and tempo
};

// The Open dialog's preview: the names typed in the name field and the item playing.
struct Preview {
  std::vector<std::string> names;  // the blank-separated words of the name field
  int count = 0;                   // names counted (0 for a single name that is no file)
  std::size_t next = 0;            // the next name to play
  std::string directory;           // where plain names are looked for, with its "\"
  BOOL deviceOpen = FALSE;         // an item plays: its device is open, until its close message
  WORD kind = DOC_WAVE;            // of the item playing
  WORD buffer = 0;                 // wave: the item's buffer
  MCIDEVICEID midiDevice = 0;      // MIDI: the item's sequencer
  // Actions pressed while an item's device was open, carried out once it has closed.
  BOOL pendingCancel = FALSE;
  BOOL pendingOk = FALSE;
  BOOL pendingStop = FALSE;
  BOOL pendingBrowse = FALSE;
  BOOL pendingInfo = FALSE;
};

struct FileDialogState {
  // The format File New offers, remembered for the whole run (8-bit mono 11.025 kHz PCM at
  // start), and the New dialog's working copy.
  PCMWAVEFORMAT newFileFormat{{WAVE_FORMAT_PCM, 1, 11025, 11025, 1}, 8};
  PCMWAVEFORMAT newFormatChoice{};
  UINT saveOption = SAVE_PCM;    // 101 no compression, 102 4-bit ADPCM
  DWORD openFilterIndex = 1;     // the Open dialog's type, 1-based
  BOOL infoFromOpen = FALSE;     // the information dialog describes `info`
  InfoFile info;
  Preview preview;
  HGLOBAL openFileBlock = 0;     // the Open record's file buffer while the dialog runs
  OPENFILENAME* openRecord = nullptr;  // the Open dialog's record while it runs
};

FileDialogState& fileDialogs();

// --- Opening ---
enum class OpenOutcome { Opened, AlreadyOpen, NotLoaded, NoSlot };
// One file as a document: an open one becomes current; else a new slot with the file's
// buffer (a MIDI file's length and tempo are read when `readMidi`). The view is not refreshed.
OpenOutcome OpenDocumentFile(HWND owner, LPCSTR path, BOOL readMidi);
// The Open dialog, then the files chosen there. 1 when a document was opened or was open.
BOOL OpenWithDialog(HWND owner, BOOL forEmbedding);

// --- The Open dialog's preview ---
// The Play button's text: IDS_PLAY_TEXT or IDS_STOP_TEXT.
void SetPlayText(HWND dialog, UINT id);
// The path a typed name plays from: the name lower-cased, in `directory` (with its "\\")
// unless it holds a directory of its own.
std::string PreviewPath(const std::string& name, const std::string& directory);
// Plays the next name that starts (wave or MIDI, each to the dialog); with none left the
// preview is over.
void StartNextPreviewItem(HWND dialog);
// Stops the item playing: a wave's device is reset with nothing more to queue, a MIDI
// sequencer stopped with a notification to the dialog. Its end messages follow.
void StopPreview(HWND dialog);
// MM_WOM_DONE, MM_WOM_CLOSE and MM_MCINOTIFY of a preview's device (true when it was one).
bool OnPreviewDeviceMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// --- Names ---
// The file-name part of a path: after its last "\" or ":".
const char* FileNamePart(LPCSTR path);
// MIDI when the extension of the file-name part is "mid" or "rmi", else wave.
WORD KindFromExtension(LPCSTR path);
// Whether the file-name part has a '.'.
bool HasExtension(LPCSTR path);
std::string LowerCased(const std::string& text);
std::string UpperCased(const std::string& text);
// The working directory ("C:\" at the root, else without a trailing "\"), and the same
// always with a trailing "\".
std::string WorkingDirectory();
std::string WorkingDirectoryWithSlash();
// A filter text of the string table with its separator (the text's last character) turned
// into NULs, ending in two NULs; empty when the string is missing.
std::string LoadFilter(UINT id);
// The words of a text separated by blanks (leading and repeated blanks skipped).
std::vector<std::string> BlankSeparatedWords(std::string_view text);
// The paths the Open dialog gave back in the first `size` bytes of `result` (up to its NUL):
// one full path, or "dir name1 name2 ..." as the directory joined to each upper-cased name.
std::vector<std::string> OpenedPaths(const char* result, std::size_t size);

// --- The dialogs' shared handling ---
// WM_MOVE, WM_NCLBUTTONDOWN, WM_LBUTTONDOWN: a combo box that has the focus (the system's or
// ZV_ComboBox) closes its list.
void CloseComboDropDown();
// The messages both hooks handle alike (colours, combo lists, Browse); answers whether the
// message was one of them and `result` what the hook returns.
bool CommonHookMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT& result);
// Browse (103): the name field's text (a pattern cut at its first ';') goes to the browse
// library; a chosen file's path replaces it.
void BrowseIntoNameField(HWND dialog);

// Runs a common file dialog (`run` calls GetOpenFileName or GetSaveFileName) with the busy
// and dialog-open flags set and the host told (15 before, 16 after). Answers what `run` did;
// FALSE when the host asked to close meanwhile (the close is then carried out).
BOOL RunFileDialog(const std::function<BOOL()>& run);

}  // namespace wavedeck::documents_detail
