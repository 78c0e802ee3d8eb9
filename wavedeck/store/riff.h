// RIFF WAVE files: reading a file into a wave buffer of the store (PCM data stays in place in
// the file, so opening even a very large file is immediate) and writing a buffer out as a file.
//
// The layout written (and carried by the clipboard's CF_WAVE image and the OLE native data):
// "RIFF" size "WAVE", "fmt " 16 and the 16-byte PCMWAVEFORMAT, "data" size and the frames, a
// zero pad byte after odd-sized data that the RIFF size counts and the data size does not.
//
// A save writes a temporary file in the target's directory and moves it over the target only
// when every write succeeded; on any failure the old file stays as it was.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/mmio.h"
#include "platform/mmsystem/wave.h"

namespace wavedeck {

// Reads a RIFF WAVE file into a new buffer. Messages go to `owner`. The index, 0 on failure.
UINT LoadWaveFile(HWND owner, LPCSTR path);
// Writes buffer `index` (closed) to `path` as a RIFF WAVE file. 1 or 0. An in-place buffer
// saved to its own file writes nothing and answers 1; other in-place buffers reading `path`
// first get copies of their frames (DetachInPlaceReaders). With `adpcm` set the buffer is
// written as Microsoft ADPCM instead (SaveAdpcmFile); files of format tag 2 are read by
// LoadAdpcmFile into a new 8-bit PCM buffer.
BOOL SaveWaveFile(LPCSTR path, UINT index, BOOL adpcm);

// Layout of the header the writer produces.
inline constexpr DWORD kRiffHeaderBytes = 44;   // RIFF, WAVE, fmt chunk, data chunk header
inline constexpr DWORD kPcmFormatBytes = 16;

// A PCM format the frame arithmetic can work with: no zero rate, channels or block align, and
// a block align that holds one sample of every channel. The reader refuses the others.
bool UsablePcmFormat(const PCMWAVEFORMAT& format);

// Finds the first RIFF form "WAVE" of a file (or of a memory image) and its "fmt " chunk, the
// file then at the chunk's first byte. 0, or the detail of the step that failed: 3 no form,
// 4 no "fmt ".
UINT FindWaveFormat(HMMIO file, MMCKINFO& riff, MMCKINFO& fmt);
// From inside the "fmt " chunk, finds the "data" chunk after it, the file then at its first
// byte. 0, or the detail of the failure: 7 no "data" chunk, 10 the "data" chunk comes before
// "fmt " (a reader that takes them in order finds none).
UINT FindWaveData(HMMIO file, const MMCKINFO& riff, MMCKINFO& fmt, MMCKINFO& data);
// The second text of a reading failure's box, by the failure's detail: 2 the file cannot be
// opened, 3 no RIFF "WAVE" form, 4 no "fmt " chunk, 5 a short format, 6 not PCM, 7 no "data"
// chunk, 8 a format the frames cannot be worked out with, 10 "data" before "fmt ", 11 a file
// longer than 2 GB - 1 bytes (the most a file offset reaches).
UINT WaveReadText(UINT detail);

// The 16-byte format block as files store it (little-endian), and back.
void EncodeWaveFormat(const PCMWAVEFORMAT& format, BYTE* out);
PCMWAVEFORMAT DecodeWaveFormat(const BYTE* bytes);

}  // namespace wavedeck
