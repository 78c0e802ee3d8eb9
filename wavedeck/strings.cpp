/*
 * Fills the recorder's resource table with every text it shows, in three groups. The first holds
 * program texts such as captions, file-dialog filters, format fragments, and the settings section
 * and key names. The second holds message-box texts from 2001 up. The third holds Undo and Redo
 * menu texts built at run time from one table of command names. addRecorderStrings is the one
 * function outside the anonymous namespace and adds the groups in that order. The settings names
 * use IDS_ constants, so the settings code and the tests reach them by the same ids.
 */
#include "wavedeck/strings.h"

#include "wavedeck/settings.h"

namespace wavedeck {

namespace {

// Texts of the program: captions, formats, names and the class identity.
void addProgramTexts(px::ResourceTable& table) {
  // The file-dialog filters (1014, 1037, 1060) are description|pattern pairs, each closed by '|'.
  // The texts with %s, %d, %ld or %02ld are printf-style formats, so an edit must keep the count,
  // order and type of their placeholders. The format fragments 1019 to 1023 end in a tab that is
  // part of the text.
  table.addStrings({
      {1001, "PX-4100 Recorder"},
      {1014, "Wave Files (*.wav)|*.WAV|MIDI Sequencer (*.mid;*.rmi)|*.MID;*.RMI|All Files (*.*)|*.*|"},
      {1016, "__ZEVRA_.REC"},
      {1017, "Untitled"},
      {1018, "."},
      {1019, "Mono\t"},
      {1020, "Stereo\t"},
      {1021, "%s kHz\t"},
      {1022, "8-bit\t"},
      {1023, "16-bit\t"},
      {1024, "%s - %s"},
      {1026, "&%d %s"},
      {1027, "Resume"},
      {1028, "Pause"},
      {1029, "'%s' has been split into '%s' and '%s'."},
      {1030, "'%s' and '%s' have been combined to create '%s'."},
      {1031, "&Merge with:"},
      {1032, "'%s' and '%s' have been combined to create '%s'."},
      {1033, "&Mix with:"},
      {1034, "'%s' and '%s'  have been combined to create '%s'."},
      {1035, "Merge"},
      {1036, "Mix"},
      {1037, "Wave Files (*.wav)|*.WAV|"},
      {1039, "The length is %02ld:%02ld.%03ld"},
      {1040, "Save current editing (%s)?"},
      {1041, "This command ends the connection between the currently open embedded object and %s"},
      {1042, "Do you wish to update the open embedded object before proceeding?"},
      {1043, "%s  %02d:%02d.%3d"},
      {1044, "%02d:%02d.%03d"},
      {1045, "There is a file playing or recording, do you really want to quit?"},
      {1046, "taskman"},
      {1047, "PX-4100.HLP"},
      {1048, "DISCDECK.EXE"},
      {1049, "PXMIXER.EXE"},
      {1050, "No Selection"},
      {IDS_INI_FILE, "PX-4100.INI"},
      {1052, "%02d:%02d:%02d"},
      {1053, "%s  %ld"},
      {1055, "wav"},
      {1056, "Window"},
      {1057, "&More Files..."},
      {1058, "&Stop"},
      {1059, "&Play"},
      {1060, "Wave Files (*.wav)|*.WAV|All Files (*.*)|*.*|"},
      {1101, "PX-4100DigitalRecorder"},
      {1102, "PX-4100 Wave"},
      {1103, ".WAV"},
      {1104, "&Edit"},
      {1105, "&Play"},
      {1106, "Native"},
      {1107, "Native, CF_BITMAP"},
      {1108, "Native"},
      {1109, "OwnerLink"},
      {1110, "ObjectLink"},
      {1111, "%s in %s"},
      {1112, "&Update %s"},
      {1113, "S&ave Copy As"},
      {IDS_SECTION_RECORDER, "Recorder"},
      {IDS_KEY_SILENTPLAY, "SilentPlay"},
      {IDS_KEY_DISABLEANIMATION, "DisableAnimation"},
      {IDS_KEY_TIMEFORMAT, "TimeFormat"},
      {IDS_KEY_SMPTETYPE, "SMPTEType"},
      {IDS_KEY_SMPTEFRAME, "SMPTEFrame"},
      {IDS_KEY_PLAYLIST, "PlayList"},
      {1300, "Long Echo"},
      {1301, "Long Repeat"},
      {1302, "Resonance"},
      {1303, "Stadium"},
      {1304, "User Defined"},
  });
}

// Message texts of the boxes.
void addMessages(px::ResourceTable& table) {
  // Ids run from 2001 upward with gaps. 2019 and the settings message are written as adjacent
  // literals, which the compiler joins into one string. IDS_SETTINGS_NOT_SAVED takes the settings
  // file's name through its %s.
  table.addStrings({
      {2001, "Failed to open file."},
      {2002, "This is not a wave file."},
      {2003, "This wave file is corrupted."},
      {2004, "Out of memory."},
      {2005, "Failed to read."},
      {2006, "This wave file is not a PCM format file."},
      {2007, "The waveform device can not play this format."},
      {2008, "This wave file has no data chunk."},
      {2010, "Failed to open waveform output device."},
      {2011, "Unable to prepare wave header."},
      {2012, "Failed to write block to device"},
      {2013, "Cannot create wave file."},
      {2014, "Cannot open waveform input device."},
      {2015, "Cannot write to the file."},
      {2016, "Cannot record this format."},
      {2017, "Cannot write wave data to file, disk maybe full or write-protected."},
      {2018, "Not enough disk space or disk is write-protected."},
      {2019, "Cannot continue execution. Possibly because there is not enough memory, please close other "
             "applications to continue."},
      {2022, "File '%s' already exists!"},
      {2023, "Do you want to overwrite it?"},
      {2024, "You have opened over 32 files, please close some before opening others."},
      {2025, "String in edit box is illegal."},
      {2026, "The sampling rate is out of range(5.125 kHZ to 48 kHZ)."},
      {2027, "Exceeds memory boundary."},
      {2029, "Cannot Paste!"},
      {2030, "Data type does not match."},
      {2031, "Cannot get clipboard data."},
      {2032, "Cannot continue to process! The data is too complex."},
      {2033, "Try to process the data in smaller segment."},
      {2034, "There is no other open wave file of the same type to merge with."},
      {2035, "There is no other open wave file of the same type to mix with."},
      {2036, "Invalid frame rate."},
      {2037, "Invalid silence length."},
      {2038, "Number in edit box is invalid."},
      {2039, "There is no other open wave file of the same type to cross fade with."},
      {2040, "Invalid cross length."},
      {2041, "Cannot create embedded data."},
      {2042, "Embedded data is not supported! The embedded data is created by a new release."},
      {2043, "Please contact your dealer to update to a new version."},
      {2044, "Cannot get embedded data. Error occurs when reading embedded data from client."},
      {2045, "Midi is not a Mapper device."},
      {2046, "File is not the type of Microsoft ADPCM wave file that PX-4100 supports."},
      {2049, "Before performing this operation, please close server's dialog box."},
      {2050, "Ratio is out of range(1 -- 2000)."},
      {2052, "The file is too complex to remove noise!"},
      {2053, "Cannot update to client."},
      {2054, "One of the data types of object that client request is too big. There is not enough free memory."},
      {2058, "The length is illegal, or too large or less than zero."},
      {2059, "Cannot add buffer into waveform input device."},
      {2060, "Cannot start waveform input device."},
      {2061, "File I/O speed cannot catch up with the recording speed."},
      {2062, "(%s) is not a wave files. Only wave file can be embedded."},
      {2063, "File '%s' is already open."},
      {2064, "The recording could not be inserted. It was kept as a new document."},
      {2065, "The recording could not be inserted and was discarded."},
      {2066, "This command supports only 8-bit and 16-bit mono or stereo PCM data."},
      {2067, "This wave file is too large to open."},
      {2068, "The data chunk of this wave file comes before its format chunk."},
      {2069, "Cannot execute this file."},
      {IDS_SETTINGS_NOT_SAVED, "The settings could not be saved in %s. The choices made since the recorder started "
                               "will not be there next time."},
  });
}

// The names of the undoable commands: undo texts from 3101, redo texts from 3201. Ids 3106,
// 3113 and 3126's redo slot 3226 stay empty; the redo text of "Long Repeat" is 3326.
struct UndoName {
  // Id of the Undo menu text. Across kUndoNames it lies between 3101 and 3129.
  WORD undoId;
  // Id of the Redo text. It is stored rather than derived from undoId, so each entry carries its
  // own.
  WORD redoId;
  // Command name that follows the '&Undo ' or '&Redo ' prefix. It points at a string literal.
  const char* name;
};

// The table is fixed at compile time, and addUndoTexts walks it in order. For example, the last
// entry yields '&Undo Restore' at 3129 and '&Redo Restore' at 3229.
constexpr UndoName kUndoNames[] = {
    {3101, 3201, "Convert to"},    {3102, 3202, "Record"},       {3103, 3203, "Mute"},
    {3104, 3204, "Retain"},        {3105, 3205, "Cut"},          {3107, 3207, "Paste Insert"},
    {3108, 3208, "Paste Replace"}, {3109, 3209, "Paste Fill"},   {3110, 3210, "Paste Mix"},
    {3111, 3211, "Clear"},         {3112, 3212, "Fade"},         {3114, 3214, "Amplify"},
    {3115, 3215, "DC Offset"},     {3116, 3216, "Reverse"},      {3117, 3217, "Inverse"},
    {3118, 3218, "Trim Silence"},  {3119, 3219, "Insert Silence"}, {3120, 3220, "Pitch"},
    {3121, 3221, "Speed"},         {3122, 3222, "Echo"},         {3123, 3223, "Pan"},
    {3124, 3224, "Remove Noise"},  {3125, 3225, "Long Echo"},    {3126, 3326, "Long Repeat"},
    {3127, 3227, "Resonance"},     {3128, 3228, "Stadium"},      {3129, 3229, "Restore"},
};

// Builds two strings per entry by putting a prefix before the name: {3112, 3212, "Fade"} gives
// "&Undo Fade" at 3112 and "&Redo Fade" at 3212. The '&' marks the menu's mnemonic letter. Id 3000
// holds the tab-led shortcut text on its own.
void addUndoTexts(px::ResourceTable& table) {
  table.addString(3000, "\tCtrl+Z");
  for (const UndoName& entry : kUndoNames) {
    table.addString(entry.undoId, std::string("&Undo ") + entry.name);
    table.addString(entry.redoId, std::string("&Redo ") + entry.name);
  }
}

}  // namespace

// The settings tests register a table filled by this call as their module's resources, then read
// section and key names through it.
void addRecorderStrings(px::ResourceTable& table) {
  addProgramTexts(table);
  addMessages(table);
  addUndoTexts(table);
}

}  // namespace wavedeck
