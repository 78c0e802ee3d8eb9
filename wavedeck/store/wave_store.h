// The recorder's wave buffer store: every piece of sample data of the program (documents,
// undo copies, the clipboard image, recordings, scratch results of effects) is a WaveBuffer,
// addressed by a record index (0 = no buffer). Its frames live in one movable global memory
// block, in a temporary file, or in place inside the wave file they were read from (read-only
// until duplicated).
//
// Every other component reaches sample data only through these functions, by index and frame
// number, bracketing each access with OpenWaveBuffer / CloseWaveBuffer. Each function answers
// 1 (or the new index) on success and 0 on failure; a failure has already been shown to the
// user in a message box (caption 1001, area 6030).
//
// Byte counts and offsets are computed in 64 bits; a buffer of more bytes than a RIFF file can
// hold (0x7FFFFFFE) is refused. A read from a file-backed buffer that finds fewer bytes than
// asked fills the rest of the caller's block with silence.
//
// The store is kept per running copy of the recorder (per task), like its program state.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/mmio.h"
#include "platform/mmsystem/wave.h"

#include <cstdint>

namespace wavedeck {

// Where a buffer's frames live. 3 is never used.
enum class StorageKind : BYTE {
  Free = 0,
  Memory = 1,    // one movable global memory block
  TempFile = 2,  // a temporary file of its own, deleted with the buffer
  InPlace = 4,   // the "data" chunk of the wave file it was read from; read-only
};

inline constexpr std::size_t kWavePathChars = 128;

// One record of the store's table.
struct WaveBuffer {
  WORD inUse = 0;                    // 1 while the record holds a buffer
  StorageKind storage = StorageKind::Free;
  char path[kWavePathChars] = {};    // temporary file (TempFile) or source wave file (InPlace)
  DWORD dataOffset = 0;              // file offset of the first sample byte (TempFile: 0)
  HMMIO hmmio = 0;                   // the buffered file while open (TempFile, InPlace)
  HGLOBAL hMem = 0;                  // the memory block (Memory)
  BYTE* base = nullptr;              // start of the locked block while open (Memory)
  BYTE* cur = nullptr;               // read/write position while open (Memory)
  BYTE* end = nullptr;               // base + frames x nBlockAlign while open (Memory)
  DWORD frames = 0;                  // length in sample frames
  PCMWAVEFORMAT fmt{};               // the 16-byte format block
  WORD isOpen = 0;                   // 1 between OpenWaveBuffer and CloseWaveBuffer
};

// --- Numbers of the store ---
inline constexpr UINT kWaveTableStep = 20;                       // initial records and growth step
inline constexpr std::uint64_t kMemoryHeadroomBytes = 51200;     // kept free beyond a memory buffer
inline constexpr std::uint64_t kMaxWaveBytes = 0x7FFFFFFE;       // the most a RIFF file can hold
inline constexpr DWORD kBounceBlockBytes = 1048576;              // file-to-file copies and saves

// --- Texts of the store's and the wave file code's message boxes ---
inline constexpr UINT IDS_FAILED_TO_OPEN = 2001;        // "Failed to open file."
inline constexpr UINT IDS_NOT_WAVE_FILE = 2002;         // "This is not a wave file."
inline constexpr UINT IDS_WAVE_CORRUPTED = 2003;        // "This wave file is corrupted."
inline constexpr UINT IDS_OUT_OF_MEMORY = 2004;         // "Out of memory."
inline constexpr UINT IDS_FAILED_TO_READ = 2005;        // "Failed to read."
inline constexpr UINT IDS_NOT_PCM = 2006;               // "This wave file is not a PCM format file."
inline constexpr UINT IDS_NO_DATA_CHUNK = 2008;         // "This wave file has no data chunk."
inline constexpr UINT IDS_CANNOT_CREATE_WAVE = 2013;    // "Cannot create wave file."
inline constexpr UINT IDS_CANNOT_WRITE = 2015;          // "Cannot write to the file."
inline constexpr UINT IDS_DISK_SPACE = 2018;            // "Not enough disk space or disk is write-protected."
inline constexpr UINT IDS_MEMORY_BOUNDARY = 2027;       // "Exceeds memory boundary."
inline constexpr UINT IDS_NOT_SUPPORTED_ADPCM = 2046;   // "File is not the type of Microsoft ADPCM wave file ..."
inline constexpr UINT IDS_FORMAT_NOT_SUPPORTED = 2066;  // "This command supports only 8-bit and 16-bit ..."
inline constexpr UINT IDS_WAVE_TOO_LARGE = 2067;        // "This wave file is too large to open."
inline constexpr UINT IDS_DATA_BEFORE_FORMAT = 2068;    // "The data chunk of this wave file comes before ..."

// --- Operations ---

// Allocates the table with 20 free records (once, at start-up).
BOOL InitWaveStore();
// Closes and frees every buffer in use, then the table (at exit).
void FreeWaveStore();

// A new buffer for `frames` frames of `format`: in memory when it fits with 50 KB to spare,
// else (or when `forceFile`) in a temporary file of that size. Returns the index. A length
// computed by an edit is passed as it is: more frames than a buffer counts, or more bytes than
// a RIFF file holds, is refused with "Not enough disk space or disk is write-protected.".
UINT CreateWaveBuffer(const PCMWAVEFORMAT& format, std::uint64_t frames, BOOL forceFile);
// Releases the buffer's storage (a temporary file is deleted, a source file left alone).
// 0 for a record not in use.
BOOL FreeWaveBuffer(UINT index);
// A new buffer (memory preferred) with the same format and frames; returns its index. The
// caller frees the old one and keeps the new index.
UINT DuplicateWaveBuffer(UINT index);

// Starts and ends access. Memory: locks the block, position 0. Files: opens the file
// (read-only for an in-place buffer) at the first sample byte; a buffer is open once at a time
// (0 without a box when it is open already, or not in use). While open, a file-backed buffer's
// HMMIO is WaveBufferAt(index)->hmmio (playback and recording borrow it).
BOOL OpenWaveBuffer(UINT index);
BOOL CloseWaveBuffer(UINT index);

// Sample transfers of an open buffer (0 without a box when it is not open); `dest` / `source`
// hold n x nBlockAlign bytes. Memory buffers refuse to pass their last frame ("Exceeds memory
// boundary."); an in-place buffer refuses every write.
BOOL ReadFrames(UINT index, DWORD n, void* dest);                    // at the position
BOOL ReadFramesAt(UINT index, DWORD first, DWORD n, void* dest);     // position ends after them
BOOL AppendFrames(UINT index, DWORD n, const void* source);          // at the position
BOOL WriteFramesAt(UINT index, DWORD first, DWORD n, const void* source);
BOOL SeekFrames(UINT index, DWORD frame);

// A buffer open for reading or writing while this lives (opened() tells whether it could be).
class OpenBuffer {
 public:
  explicit OpenBuffer(UINT index) : index_(index), open_(OpenWaveBuffer(index) != 0) {}
  ~OpenBuffer() { close(); }
  OpenBuffer(const OpenBuffer&) = delete;
  OpenBuffer& operator=(const OpenBuffer&) = delete;
  bool opened() const { return open_; }
  void close() {
    if (open_) CloseWaveBuffer(index_);
    open_ = false;
  }

 private:
  UINT index_;
  bool open_;
};

// Opens two buffers for a transfer between them and closes them again however it ends.
class OpenBufferPair {
 public:
  OpenBufferPair(UINT first, UINT second) : first_(first), second_(second) {
    firstOpen_ = OpenWaveBuffer(first) != 0;
    secondOpen_ = firstOpen_ && OpenWaveBuffer(second) != 0;
  }
  ~OpenBufferPair() {
    if (secondOpen_) CloseWaveBuffer(second_);
    if (firstOpen_) CloseWaveBuffer(first_);
  }
  OpenBufferPair(const OpenBufferPair&) = delete;
  OpenBufferPair& operator=(const OpenBufferPair&) = delete;
  bool opened() const { return firstOpen_ && secondOpen_; }

 private:
  UINT first_;
  UINT second_;
  bool firstOpen_ = false;
  bool secondOpen_ = false;
};

// Copies n frames between two closed buffers of one format (opens and closes both). 0 without
// a message when either is open or both are the same buffer; n = 0 answers 1 at once.
BOOL CopyFrames(UINT dst, DWORD dstFirst, UINT src, DWORD srcFirst, DWORD n);

// Moves n frames of a closed buffer from frame `from` to frame `to` inside it, in pieces of
// `pieceFrames` through `block`, in the order that overwrites no frame before it has moved.
// On a failure the pieces already moved go back, and a piece whose write landed in part over
// its own source is written back from the block, so the n frames at `from` are as they were
// (the part of the destination outside them is not); answers 0 then.
BOOL MoveFrames(UINT index, DWORD from, DWORD to, DWORD n, DWORD pieceFrames, void* block);

// Sets the frame count only; the caller guarantees the storage holds that many frames.
BOOL SetWaveLength(UINT index, DWORD frames);

// Free bytes on the drive of the temporary files; 0 when that cannot be told.
DWORD TempDriveFreeSpace();

// Before a file is created or overwritten: every in-place buffer whose source is that file
// (same file by identity, whatever the spelling) gets a copy of its frames under the same
// index, so its owner keeps its sound. 0 (after the store's message) when a copy failed; the
// file must then not be written.
BOOL DetachInPlaceReaders(LPCSTR path);

// --- Looking at a buffer ---

// The record of a buffer in use, nullptr otherwise. The pointer is valid until the next call
// that may grow the table (CreateWaveBuffer, LoadWaveFile, DuplicateWaveBuffer, saves).
WaveBuffer* WaveBufferAt(UINT index);
DWORD WaveBufferFrames(UINT index);             // 0 for a record not in use
PCMWAVEFORMAT WaveBufferFormat(UINT index);     // a zeroed block for a record not in use
StorageKind WaveBufferStorage(UINT index);      // Free for a record not in use
// frames x nBlockAlign in 64 bits.
std::uint64_t FrameBytes(const PCMWAVEFORMAT& format, DWORD frames);
// What sample-level code (the effects, the edit view, the ADPCM encoder) takes: PCM with 8 or
// 16 bits, 1 or 2 channels and the block align that follows from them.
bool IsSampleFormat(const PCMWAVEFORMAT& format);
// Records in the table (0 before InitWaveStore) and how many are in use.
UINT WaveStoreCapacity();
UINT WaveBuffersInUse();

}  // namespace wavedeck
