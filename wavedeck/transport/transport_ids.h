// Numbers of the transport: message places and texts of its boxes, and the constants of
// MIDI winding.
#pragma once

#include "platform/core/types.h"
#include "wavedeck/command_ids.h"

namespace wavedeck::transport_detail {

// WAVD_IAC sub-commands around streaming when DisableAnimation is on.
inline constexpr WPARAM kIacResumeActivity = 19;
inline constexpr WPARAM kIacSuspendActivity = 20;

// Playback's boxes (area 6005): places.
inline constexpr UINT kPlaceWriteBlock = 1;
inline constexpr UINT kPlaceStartFile = 2;
inline constexpr UINT kPlaceOpenWaveOut = 4;
inline constexpr UINT kPlaceFillBlock = 6;
inline constexpr UINT kPlaceRefillBlock = 7;
inline constexpr UINT kPlacePlayRange = 10;

// Recording's boxes (area 6006): places.
inline constexpr UINT kPlaceRecordBlockDone = 1;
inline constexpr UINT kPlaceWaveInOpen = 2;
inline constexpr UINT kPlaceStartRecording = 3;
inline constexpr UINT kPlaceWriteRecorded = 5;
inline constexpr UINT kPlaceMergeTake = 6;

// MIDI's boxes (area 6005).
inline constexpr UINT kPlaceMidi = 9;

// Texts.
inline constexpr UINT kTextOutOfMemory = 2004;          // "Out of memory."
inline constexpr UINT kTextFailedToRead = 2005;         // "Failed to read."
inline constexpr UINT kTextCannotPlayFormat = 2007;     // "The waveform device can not play this format."
inline constexpr UINT kTextCannotOpenWaveOut = 2010;    // "Failed to open waveform output device."
inline constexpr UINT kTextCannotPrepareHeader = 2011;  // "Unable to prepare wave header."
inline constexpr UINT kTextCannotWriteBlock = 2012;     // "Failed to write block to device"
inline constexpr UINT kTextCannotOpenWaveIn = 2014;     // "Cannot open waveform input device."
inline constexpr UINT kTextCannotRecordFormat = 2016;   // "Cannot record this format."
inline constexpr UINT kTextCannotWriteWaveData = 2017;  // "Cannot write wave data to file, disk maybe full ..."
inline constexpr UINT kTextMidiNotMapper = 2045;        // "Midi is not a Mapper device."
inline constexpr UINT kTextCannotAddBuffer = 2059;      // "Cannot add buffer into waveform input device."
inline constexpr UINT kTextCannotStartWaveIn = 2060;    // "Cannot start waveform input device."
inline constexpr UINT kTextCannotCatchUp = 2061;        // "File I/O speed cannot catch up with the recording speed."
inline constexpr UINT kTextTakeKeptAsNew = 2064;        // "The recording could not be inserted. It was kept as a new document."
inline constexpr UINT kTextTakeDiscarded = 2065;        // "The recording could not be inserted and was discarded."

// The client point inside the panel's Record button where a release is sent.
inline constexpr int kRecordButtonX = 414;
inline constexpr int kRecordButtonY = 122;

// More than this many blocks waiting means the file cannot keep up.
inline constexpr int kMaxRecordBacklog = 2;

// MIDI winding.
inline constexpr DWORD kMidiForwardFactor = 3;
inline constexpr DWORD kMidiRewindStepMs = 1000;
inline constexpr DWORD kMidiRewindSnippetMs = 250;
inline constexpr int kMidiRewindDivider = 3;

}  // namespace wavedeck::transport_detail
