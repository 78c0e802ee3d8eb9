// The recorder's own dialog templates: the document switcher, the About box, Preferences,
// Cursor & Selection, the effect dialogs, and the file dialogs (New, the Open and Save As
// templates of the common dialogs, the save options and the file information).
#include "wavedeck/app/resources.h"

#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

// This frame style is shared by every template; DS_SETFONT is added so that the template's point
// size and face apply.
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr WORD kDialogPointSize = 8;
constexpr char kDialogFace[] = "Helv";

// Push buttons are always 40 x 14 dialog units. The default button gets BS_DEFPUSHBUTTON |
// WS_GROUP through `extra`.
px::DialogItemDescription button(short x, short y, WORD id, const char* text, DWORD extra = 0) {
  return {x, y, 40, 14, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | extra, "Button", text, {}};
}

// Plain labels all carry id 0xFFFF, so the dialog code does not address them individually.
px::DialogItemDescription label(short x, short y, short cx, const char* text, DWORD extra = 0) {
  return {x, y, cx, 10, 0xFFFF, WS_CHILD | WS_VISIBLE | extra, "Static", text, {}};
}

// This is the same static as a label but with a caller-chosen id, such as 102 in the DC offset
// dialog, which starts as "0".
px::DialogItemDescription valueLabel(short x, short y, short cx, WORD id, const char* text, DWORD extra = 0) {
  return {x, y, cx, 10, id, WS_CHILD | WS_VISIBLE | extra, "Static", text, {}};
}

// The first radio of a set takes WS_GROUP through `extra`. The set then runs until the next item
// with WS_GROUP, such as the following group box or edit, so arrow keys move only within it.
px::DialogItemDescription radio(short x, short y, short cx, WORD id, const char* text, DWORD extra = 0) {
  return {x, y, cx, 12, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | extra, "ZV_Radio", text, {}};
}

// Each check box starts its own group, so it is its own tab stop and never joins a preceding radio
// set.
px::DialogItemDescription check(short x, short y, short cx, WORD id, const char* text) {
  return {x, y, cx, 12, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, "ZV_Check", text, {}};
}

// A group box has WS_GROUP, so placing one after a radio set ends that set.
px::DialogItemDescription group(short x, short y, short cx, short cy, const char* text) {
  return {x, y, cx, cy, 0xFFFF, WS_CHILD | WS_VISIBLE | WS_GROUP, "ZV_Group", text, {}};
}

// Edits start empty and carry WS_GROUP. The "User defined" edit therefore closes the radio set
// just before it.
px::DialogItemDescription edit(short x, short y, short cx, WORD id) {
  return {x, y, cx, 12, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | WS_GROUP, "ZV_Edit", "", {}};
}

px::DialogItemDescription horizontalBar(short x, short y, short cx, WORD id) {
  return {x, y, cx, 10, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | SBS_HORZ, "ScrollBar", "", {}};
}

// Every dialog built through this helper opens at 40,30 with 8-point Helv; only size and caption
// vary.
px::DialogDescription recorderDialog(short cx, short cy, const char* caption) {
  px::DialogDescription d;
  d.style = kDialogStyle | DS_SETFONT;
  d.x = 40;
  d.y = 30;
  d.cx = cx;
  d.cy = cy;
  d.caption = caption;
  d.pointSize = kDialogPointSize;
  d.faceName = kDialogFace;
  return d;
}

// OK is the default button and starts a group, which separates it from the controls before it.
px::DialogItemDescription okButton(short x, short y) { return button(x, y, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP); }
px::DialogItemDescription cancelButton(short x, short y) { return button(x, y, IDCANCEL, "Cancel"); }

// "Switch Document": the list of open documents (102), OK and Cancel.
px::DialogDescription docManagerDialog() {
  // These fields match what recorderDialog would give for a 180 x 104 dialog.
  px::DialogDescription d;
  d.style = kDialogStyle | DS_SETFONT;
  d.x = 40;
  d.y = 30;
  d.cx = 180;
  d.cy = 104;
  d.caption = "Switch Document";
  d.pointSize = kDialogPointSize;
  d.faceName = kDialogFace;
  // LBS_NOTIFY makes list box 102 send selection and double-click notifications to the dialog.
  d.items = {
      {8, 8, 116, 88, 102, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY, "ZV_ListBox", "", {}},
      button(132, 8, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP),
      button(132, 28, IDCANCEL, "Cancel"),
  };
  return d;
}

// The About box: the program's icon and name, and OK.
px::DialogDescription aboutDialog() {
  px::DialogDescription d;
  d.style = kDialogStyle | DS_SETFONT;
  d.x = 40;
  d.y = 30;
  d.cx = 160;
  d.cy = 72;
  d.caption = "About PX-4100 Recorder";
  d.pointSize = kDialogPointSize;
  d.faceName = kDialogFace;
  d.items = {
      {10, 10, 20, 20, 0xFFFF, WS_CHILD | WS_VISIBLE | SS_ICON, "Static", kAppIconName, {}},
      label(40, 12, 110, "PX-4100 Recorder"),
      label(40, 24, 110, "Version 1.0"),
      button(60, 50, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP),
  };
  return d;
}


// "Preferences": the time format, the SMPTE frame rate and the three behaviour flags.
px::DialogDescription timeFormatDialog() {
  px::DialogDescription d = recorderDialog(224, 160, "Preferences");
  // The time formats are radios 301-303, the frame rates are 201-204 with edit 210 beside "User
  // defined", and the three flags are checks 220-222.
  d.items = {
      group(6, 4, 96, 56, "Time Format"),
      radio(12, 16, 88, 301, "&Time (M:S.ms)", WS_GROUP),
      radio(12, 30, 88, 302, "SM&PTE (M:S:frame)"),
      radio(12, 44, 88, 303, "&Samples"),
      group(108, 4, 110, 84, "SMPTE Frame Rate"),
      radio(114, 16, 100, 201, "2&4 frames per second", WS_GROUP),
      radio(114, 30, 100, 202, "2&5 frames per second"),
      radio(114, 44, 100, 203, "3&0 frames per second"),
      radio(114, 58, 70, 204, "&User defined:"),
      edit(186, 58, 20, 210),
      check(8, 96, 208, 220, "&Disable animation when playing/recording"),
      check(8, 110, 208, 221, "Don't dis&play in OLE sessions"),
      check(8, 124, 208, 222, "Play &opened file(s) continuously"),
      okButton(40, 142),
      cancelButton(130, 142),
  };
  return d;
}

// "Cursor & Selection": the buffer's length, and the position and selection by number.
px::DialogDescription cursorSelectionDialog() {
  px::DialogDescription d = recorderDialog(170, 108, "Cursor & Selection");
  // The position edit is 103, and the selection start and end edits are 106 and 108. The statics
  // 101, 102, 104, 105 and 107 have their own ids.
  d.items = {
      valueLabel(8, 6, 150, 101, "Buffer Length:"),
      valueLabel(8, 22, 64, 102, "Current Position:"),
      edit(76, 21, 80, 103),
      valueLabel(8, 40, 64, 104, "Selection:"),
      valueLabel(20, 54, 48, 105, "Start:"),
      edit(76, 53, 80, 106),
      valueLabel(20, 70, 48, 107, "End:"),
      edit(76, 69, 80, 108),
      okButton(24, 88),
      cancelButton(104, 88),
  };
  return d;
}

// "Amplify": the ratio in percent, an edit with a spin button beside it.
px::DialogDescription amplifierDialog() {
  px::DialogDescription d = recorderDialog(150, 60, "Amplify");
  // Spin button 101 sits at x 114, just right of edit 102, which runs from 84 to 112, with "%"
  // after it at 128.
  d.items = {
      label(8, 12, 74, "&Ratio (1 - 2000%):"),
      edit(84, 10, 28, 102),
      {114, 9, 10, 14, 101, WS_CHILD | WS_VISIBLE | 0x83, "ZVSpinButton", "", {}},
      label(128, 12, 10, "%"),
      okButton(20, 38),
      cancelButton(90, 38),
  };
  return d;
}

// "Change DC offset": -100 % to 100 % of full scale on a scroll bar.
px::DialogDescription dcOffsetDialog() {
  px::DialogDescription d = recorderDialog(180, 84, "Change DC offset");
  // The offset bar is 101, and value static 102 starts at "0", right-aligned just before "%".
  d.items = {
      group(6, 4, 168, 52, "&Offset"),
      label(12, 18, 26, "-100%"),
      horizontalBar(40, 18, 100, 101),
      label(144, 18, 24, "100%"),
      valueLabel(70, 36, 22, 102, "0", SS_RIGHT),
      label(94, 36, 10, "%"),
      okButton(30, 62),
      cancelButton(110, 62),
  };
  return d;
}

// A length's edits at height `y`: one wide field for samples, or narrow ones for the parts of
// a time, then the unit when there is one.
void addLengthFields(px::DialogDescription& d, short y, std::initializer_list<WORD> fields, const char* unit) {
  // With one field {101}, the edit is at 106 and 44 wide, then x becomes 152 and "samples" goes
  // there. With three fields {102,103,104}, edits of width 22 sit at 106, 132 and 158, and no unit
  // label is added because unit is null.
  short x = 106;
  for (WORD id : fields) {
    d.items.push_back(edit(x, y, fields.size() == 1 ? 44 : 22, id));
    x = static_cast<short>(x + (fields.size() == 1 ? 46 : 26));
  }
  // The unit label sits 2 units lower than the edits so its text lines up with theirs.
  if (unit) d.items.push_back(label(x, static_cast<short>(y + 2), 36, unit));
}

// "Insert Silence": the silence length in samples, as M:S.ms or as M:S:frame.
px::DialogDescription insertSilenceDialog(const char* caption, std::initializer_list<WORD> fields, const char* unit) {
  px::DialogDescription d = recorderDialog(200, 58, "Insert Silence");
  // The caption is 96 wide and ends at 104, just before the first length edit at 106.
  d.items = {valueLabel(8, 12, 96, 0xFFFF, caption)};
  addLengthFields(d, 10, fields, unit);
  d.items.push_back(okButton(36, 36));
  d.items.push_back(cancelButton(120, 36));
  return d;
}

// A percentage bar with its value static and "%" behind it.
void addPercentBar(px::DialogDescription& d, short x, short y, const char* caption, WORD bar, WORD value) {
  // At x = 8, the caption spans 8-38, the bar 40-130 and the value 134-152, with "%" at 154.
  d.items.push_back(label(x, y, 30, caption));
  d.items.push_back(horizontalBar(static_cast<short>(x + 32), y, 90, bar));
  d.items.push_back(valueLabel(static_cast<short>(x + 126), y, 18, value, "0", SS_RIGHT));
  d.items.push_back(label(static_cast<short>(x + 146), y, 10, "%"));
}

// "Fade": start and end percentages.
px::DialogDescription fadeDialog() {
  px::DialogDescription d = recorderDialog(176, 66, "Fade");
  // The start bar and its value are 101/102, and the end pair is 103/104.
  addPercentBar(d, 8, 8, "&Start:", 101, 102);
  addPercentBar(d, 8, 24, "&End:", 103, 104);
  d.items.push_back(okButton(30, 44));
  d.items.push_back(cancelButton(106, 44));
  return d;
}

// "Pan": start and end percentages of each channel.
px::DialogDescription panDialog() {
  px::DialogDescription d = recorderDialog(184, 132, "Pan");
  d.items.push_back(group(4, 4, 176, 46, "&Left Channel"));
  // The left channel uses ids 101-104 and the right channel 105-108. Rows start at x 10, so "%"
  // ends inside the 176-wide group boxes.
  addPercentBar(d, 10, 16, "&Start:", 101, 102);
  addPercentBar(d, 10, 32, "&End:", 103, 104);
  d.items.push_back(group(4, 56, 176, 46, "&Right Channel"));
  addPercentBar(d, 10, 68, "S&tart:", 105, 106);
  addPercentBar(d, 10, 84, "E&nd:", 107, 108);
  d.items.push_back(okButton(34, 110));
  d.items.push_back(cancelButton(110, 110));
  return d;
}

// "Remove Noise": the gate in percent of full scale.
px::DialogDescription removeNoiseDialog() {
  px::DialogDescription d = recorderDialog(180, 84, "Remove Noise");
  d.items = {
      group(6, 4, 168, 52, "&Noise Gate"),
      label(12, 18, 20, "1%"),
      horizontalBar(34, 18, 106, 101),
      label(144, 18, 24, "100%"),
      valueLabel(70, 36, 22, 102, "1", SS_RIGHT),
      label(94, 36, 10, "%"),
      okButton(30, 62),
      cancelButton(110, 62),
  };
  return d;
}

// "Change Speed" and "Change Pitch": one bar from -9 to 9 with "Normal" under its middle.
px::DialogDescription settingDialog(const char* caption, const char* left, const char* right, bool lengths) {
  // With `lengths`, the File Information box (statics 103 and 104) is added. The height grows from
  // 72 to 118, and the buttons move from y 50 to 96.
  px::DialogDescription d = recorderDialog(200, lengths ? 118 : 72, caption);
  d.items = {
      label(8, 10, 30, left),
      horizontalBar(40, 10, 120, 101),
      label(164, 10, 30, right),
      label(97, 22, 6, "^", SS_CENTER),
      label(80, 32, 40, "Normal", SS_CENTER),
  };
  if (lengths) {
    d.items.push_back(group(6, 46, 188, 44, "File Information"));
    d.items.push_back(label(12, 58, 64, "Original Length:"));
    d.items.push_back(valueLabel(80, 58, 100, 103, ""));
    d.items.push_back(label(12, 72, 64, "New Length:"));
    d.items.push_back(valueLabel(80, 72, 100, 104, ""));
  }
  const short buttons = lengths ? 96 : 50;
  d.items.push_back(okButton(40, buttons));
  d.items.push_back(cancelButton(120, buttons));
  return d;
}

// "Echo": a preset, or delay, decay and bound on bars.
px::DialogDescription echoDialog() {
  px::DialogDescription d = recorderDialog(200, 128, "Echo");
  d.items = {
      label(8, 8, 84, "Defined Echo &Effects:"),
      {94, 6, 98, 70, 107, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, "ZV_ComboBox", "", {}},
      group(4, 24, 192, 74, "Echo Parameters"),
      label(10, 38, 30, "&Delay:"),
      horizontalBar(42, 38, 100, 101),
      valueLabel(146, 38, 22, 102, "0", SS_RIGHT),
      label(170, 38, 14, "ms"),
      label(10, 58, 30, "D&ecay:"),
      horizontalBar(42, 58, 100, 103),
      valueLabel(146, 58, 22, 104, "0", SS_RIGHT),
      label(170, 58, 14, "%"),
      label(10, 78, 30, "&Bound:"),
      horizontalBar(42, 78, 100, 105),
      valueLabel(146, 78, 22, 106, "0", SS_RIGHT),
      label(170, 78, 14, "%"),
      okButton(40, 106),
      cancelButton(120, 106),
  };
  return d;
}

px::DialogItemDescription partnerList(short x, short y, short cx, short cy, WORD id) {
  // Partner lists send notifications and scroll vertically; merge uses id 102 and cross fade uses
  // 106.
  return {x, y, cx, cy, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, "ZV_ListBox", "", {}};
}

// "Merge" or "Mix": the partner document from a list; caption and label are replaced.
px::DialogDescription mergeDialog() {
  px::DialogDescription d = recorderDialog(170, 120, "Merge");
  d.items = {
      valueLabel(8, 6, 150, 101, "&Merge with:"),
      partnerList(8, 18, 154, 72, 102),
      okButton(24, 98),
      cancelButton(104, 98),
  };
  return d;
}

// "Cross Fade": the partner document and the cross length.
px::DialogDescription crossFadeDialog(const char* caption, std::initializer_list<WORD> fields, const char* unit) {
  px::DialogDescription d = recorderDialog(200, 140, "Cross Fade");
  d.items = {
      label(8, 6, 150, "Cross &fade with:"),
      partnerList(8, 18, 184, 64, 106),
      valueLabel(8, 92, 96, 0xFFFF, caption),
  };
  addLengthFields(d, 90, fields, unit);
  d.items.push_back(okButton(40, 116));
  d.items.push_back(cancelButton(120, 116));
  return d;
}

// "Create Wave File" (NEW) and "Convert To": rate, channels and sample size.
px::DialogDescription waveFormatDialog(const char* caption) {
  px::DialogDescription d = recorderDialog(190, 150, caption);
  // Each of rate, channels and size opens its radio set with WS_GROUP. The ids are rates 101-104
  // with edit 107, channels 105/106, and size 108/109.
  d.items = {
      group(6, 4, 178, 66, "Sampling Rate"),
      radio(14, 16, 80, 101, "&11.025 kHz", WS_GROUP),
      radio(14, 28, 80, 102, "&22.05 kHz"),
      radio(14, 40, 80, 103, "&44.1 kHz"),
      radio(14, 52, 72, 104, "&User Defined:"),
      edit(90, 52, 50, 107),
      label(144, 54, 20, "kHz"),
      group(6, 74, 86, 44, "Channels"),
      radio(14, 86, 70, 105, "&Mono", WS_GROUP),
      radio(14, 100, 70, 106, "&Stereo"),
      group(98, 74, 86, 44, "Sample Size"),
      radio(106, 86, 70, 108, "&8-bits", WS_GROUP),
      radio(106, 100, 70, 109, "1&6-bits"),
      okButton(30, 128),
      cancelButton(110, 128),
  };
  return d;
}

// The common dialog's own controls, which the Open and Save templates must both hold: the
// name edit (1152), the file and directory lists (1120, 1121), the type and drive combos
// (1136, 1137), their labels (1089-1091) and the current directory (1088).
void addCommonFileControls(px::DialogDescription& d) {
  constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_GROUP;
  constexpr DWORD kCombo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | WS_GROUP;
  d.items.push_back(valueLabel(6, 6, 92, 1090, "File &Name:"));
  d.items.push_back({6, 17, 92, 12, 1152, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | WS_GROUP,
                     "ZV_Edit", "", {}});
  // Only the file list sorts and allows extended selection; the directory list has neither.
  d.items.push_back({6, 34, 92, 66, 1120, kList | LBS_SORT | LBS_EXTENDEDSEL, "ZV_ListBox", "", {}});
  d.items.push_back(label(106, 6, 92, "&Directories:"));
  d.items.push_back(valueLabel(106, 18, 92, 1088, ""));
  d.items.push_back({106, 30, 92, 70, 1121, kList, "ZV_ListBox", "", {}});
  d.items.push_back(valueLabel(6, 106, 92, 1089, "List Files of &Type:"));
  // The combo heights of 40 and 60 are the sizes of their opened lists.
  d.items.push_back({6, 117, 92, 40, 1136, kCombo, "ZV_ComboBox", "", {}});
  d.items.push_back(valueLabel(106, 106, 92, 1091, "Dri&ves:"));
  d.items.push_back({106, 117, 92, 60, 1137, kCombo, "ZV_ComboBox", "", {}});
}

px::DialogItemDescription fileButton(short y, WORD id, const char* text, DWORD extra = 0) {
  // The side buttons form a column at x 208, 50 wide, and each starts its own group.
  return {208, y, 50, 14, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | extra, "Button", text, {}};
}

px::DialogItemDescription readOnlyCheck() {
  // Check 1040 sits at y 118, below the lowest side button at 96.
  return {208, 118, 50, 12, 1040, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, "ZV_Check",
          "&Read Only", {}};
}

// "Open File": the common dialog's controls with Info, Play and Browse of the recorder.
px::DialogDescription fileOpenDialog() {
  px::DialogDescription d = recorderDialog(266, 138, "Open File");
  addCommonFileControls(d);
  // Items follow template order, which is also the tab order: OK, Cancel, Help, Read Only, then
  // Info 102, Play 101 and Browse 103.
  d.items.push_back(fileButton(6, IDOK, "OK", BS_DEFPUSHBUTTON));
  d.items.push_back(fileButton(24, IDCANCEL, "Cancel"));
  d.items.push_back(fileButton(42, 1038, "&Help"));
  d.items.push_back(readOnlyCheck());
  d.items.push_back(fileButton(60, 102, "&Info"));
  d.items.push_back(fileButton(78, 101, "&Play"));
  d.items.push_back(fileButton(96, 103, "&Browse..."));
  return d;
}

// "Save File": the common dialog's controls with Options and Browse of the recorder.
px::DialogDescription fileSaveDialog() {
  px::DialogDescription d = recorderDialog(266, 138, "Save File");
  addCommonFileControls(d);
  d.items.push_back(fileButton(6, IDOK, "OK", BS_DEFPUSHBUTTON));
  d.items.push_back(fileButton(24, IDCANCEL, "Cancel"));
  d.items.push_back(fileButton(60, 101, "&Options..."));
  d.items.push_back(fileButton(78, 103, "&Browse..."));
  // Help at y 42 is appended after Options and Browse, so its tab position comes after them
  // although it sits above them.
  d.items.push_back(fileButton(42, 1038, "&Help"));
  d.items.push_back(readOnlyCheck());
  return d;
}

// "Options" of Save As: PCM or 4-bit ADPCM.
px::DialogDescription saveOptionsDialog() {
  px::DialogDescription d = recorderDialog(150, 64, "Options");
  d.items = {
      radio(10, 8, 130, 101, "No Compression.", WS_GROUP),
      radio(10, 22, 130, 102, "4-bits ADPCM Compression."),
      okButton(20, 44),
      cancelButton(90, 44),
  };
  return d;
}

// "Wave File Information" and "MIDI File Information": the file's name and its attributes.
px::DialogDescription waveInfoDialog() {
  px::DialogDescription d = recorderDialog(200, 118, "Wave File Information");
  d.items = {
      {6, 4, 188, 28, 109, WS_CHILD | WS_VISIBLE | WS_GROUP, "ZV_Group", "Wave File Name", {}},
      valueLabel(12, 16, 176, 105, ""),
      group(6, 36, 188, 58, "Attributes"),
      valueLabel(12, 48, 176, 101, ""),
      valueLabel(12, 58, 176, 102, ""),
      valueLabel(12, 68, 176, 103, ""),
      valueLabel(12, 78, 176, 104, ""),
      okButton(80, 100),
  };
  return d;
}

px::DialogDescription midiInfoDialog() {
  px::DialogDescription d = recorderDialog(200, 98, "MIDI File Information");
  d.items = {
      group(6, 4, 188, 28, "MIDI File Name"),
      valueLabel(12, 16, 176, 105, ""),
      group(6, 36, 188, 38, "Attributes"),
      valueLabel(12, 48, 176, 104, ""),
      valueLabel(12, 58, 176, 108, ""),
      okButton(80, 80),
  };
  return d;
}

}  // namespace

void addRecorderDialogs(px::ResourceTable& table) {
  // Templates are stored under these names in the shared table, and the document switcher and
  // About box use the shared name constants.
  table.addDialog(kDocManagerDialogName, docManagerDialog());
  table.addDialog(kAboutDialogName, aboutDialog());
  table.addDialog("TIMEFORMAT", timeFormatDialog());
  table.addDialog("GETSEL", cursorSelectionDialog());
  table.addDialog("AMPLIFIER", amplifierDialog());
  table.addDialog("DCOFFSET", dcOffsetDialog());
  // Each length dialog comes in three templates that differ only in caption, field ids and unit:
  // samples use field 101, times use 102-104, and SMPTE uses 102, 103 and 105.
  table.addDialog("INSERTSILENCE_SAMPLE", insertSilenceDialog("Silence &length:", {101}, "samples"));
  table.addDialog("INSERTSILENCE_TIME", insertSilenceDialog("Silence &length (M:S.ms):", {102, 103, 104}, nullptr));
  table.addDialog("INSERTSILENCE_SMPTE", insertSilenceDialog("Silence &length (M:S:frame):", {102, 103, 105}, nullptr));
  table.addDialog("FADE", fadeDialog());
  table.addDialog("PAN", panDialog());
  table.addDialog("REMOVENOISE", removeNoiseDialog());
  table.addDialog("FASTERSLOWER", settingDialog("Change Speed", "Faster", "Slower", true));
  table.addDialog("HIGHERLOWER", settingDialog("Change Pitch", "Lower", "Higher", false));
  table.addDialog("ECHO", echoDialog());
  table.addDialog("MERGE", mergeDialog());
  table.addDialog("CROSSFADE_SAMPLE", crossFadeDialog("Cross &length:", {101}, "samples"));
  table.addDialog("CROSSFADE_TIME", crossFadeDialog("Cross &length (M:S.ms):", {102, 103, 104}, nullptr));
  table.addDialog("CROSSFADE_SMPTE", crossFadeDialog("Cross &Length (M:S:frame):", {102, 103, 105}, nullptr));
  // "NEW" and "CONVERTTO" share one layout and differ only in caption.
  table.addDialog("CONVERTTO", waveFormatDialog("Convert To"));
  table.addDialog("NEW", waveFormatDialog("Create Wave File"));
  table.addDialog("WDFILEOPEN", fileOpenDialog());
  table.addDialog("WDFILESAVE", fileSaveDialog());
  table.addDialog("SAVEAS_OPTIONS", saveOptionsDialog());
  table.addDialog("FILEWAVEINFO", waveInfoDialog());
  table.addDialog("FILEMIDIINFO", midiInfoDialog());
}

}  // namespace wavedeck
