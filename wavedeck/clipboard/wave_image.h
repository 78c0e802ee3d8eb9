// The RIFF WAVE image of a wave buffer in a block of memory, as the clipboard's CF_WAVE data
// and the OLE Native data carry it, written and read through a memory file of the buffered
// RIFF I/O.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/wave.h"
#include "wavedeck/store/riff.h"

namespace wavedeck {

// Why writing an image stopped; the value is the detail code of the caller's box.
enum class ImageWriteFailure : UINT {
  None = 0xFFFF,
  NoWorkBlock = 0,  // "Out of memory."
  CannotOpen = 1,   // "Cannot create wave file."
  CannotWrite = 2,  // "Cannot write to the file."
};

// Writes the RIFF image of the buffer's frames (RIFF "WAVE", "fmt " with its 16-byte format,
// "data") at the start of `dest`, which holds `destBytes` bytes (at least the image). Memory
// buffers are written in one piece, file buffers in pieces of 16 KB. `imageBytes` gets the
// image's length (with the pad byte of odd data).
ImageWriteFailure WriteWaveImage(UINT buffer, char* dest, DWORD destBytes, DWORD* imageBytes);

// What a RIFF WAVE image in memory holds.
struct WaveImage {
  PCMWAVEFORMAT format{};
  DWORD dataOffset = 0;  // of the first sample byte, from the start of the image
  DWORD dataBytes = 0;   // the data chunk's size, cut to the bytes the block holds
};

// Reads the image's format and where its samples are. 0 on success, else the detail code of
// the failure (the callers show the file reader's WaveReadText with it): 2 the memory file
// cannot be opened, 3 no RIFF "WAVE" form, 4 no "fmt " chunk, 5 fewer than 16 format bytes,
// 6 not PCM, 7 no "data" chunk, 10 a "data" chunk only before "fmt ". Nothing outside the
// `size` bytes is read.
UINT ReadWaveImage(char* image, DWORD size, WaveImage* out);

inline constexpr UINT kImageCorrupted = 4;

}  // namespace wavedeck
