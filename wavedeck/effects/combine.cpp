// Split, Merge, Mix and Cross Fade: new documents made out of open ones. The sources stay as
// they are, the undo state is left alone, and an information box tells what was made.
#include "wavedeck/effects/combine.h"
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effect_dialogs.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/range_frame.h"

#include "platform/common/common.h"
#include "platform/user/boxes/messagebox.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/wait_cursor.h"

#include <algorithm>
#include <cstring>

namespace wavedeck {

using namespace effects_detail;

namespace {

// Frames per piece are these bytes over a block: 32765 / 4 gives 8191 frames of 16-bit stereo.
// Merge reads 16-bit mono pieces of 16382 / 2 = 8191 frames, so its stereo output, twice the size,
// still fits 32764 bytes.
constexpr DWORD kMixPieceBytes = 32765;
constexpr DWORD kMergePieceBytes = 16382;
constexpr UINT IDS_SPLIT_DONE = 1029;
constexpr UINT IDS_MERGE_DONE = 1030;
constexpr UINT IDS_MIX_DONE = 1032;
constexpr UINT IDS_CROSS_FADE_DONE = 1034;
constexpr UINT IDS_NO_MERGE_PARTNER = 2034;
constexpr UINT IDS_NO_MIX_PARTNER = 2035;
constexpr UINT IDS_NO_CROSS_FADE_PARTNER = 2039;
constexpr UINT IDS_MERGE_TITLE = 1035;
constexpr UINT IDS_MIX_TITLE = 1036;
constexpr UINT IDS_MERGE_LABEL = 1031;
constexpr UINT IDS_MIX_LABEL = 1033;

void informationBox(UINT text, int a, int b, int c) {
  // The three documents' titles are passed to the box as its insertion texts.
  char titles[3][DOCUMENT_PATH_CHARS] = {};
  GetDocumentTitle(a, titles[0], DOCUMENT_PATH_CHARS);
  GetDocumentTitle(b, titles[1], DOCUMENT_PATH_CHARS);
  GetDocumentTitle(c, titles[2], DOCUMENT_PATH_CHARS);
  ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, AREA_NONE, 0, 0, text, 0, 0,
                  BOX_INFORMATION, titles[0], titles[1], titles[2]);
}

void noPartnerBox(UINT text) {
  ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, AREA_NONE, 0, 0, text, 0, 0,
                  BOX_INFORMATION);
}

// A new untitled wave document (current) with a buffer of `frames` frames; -1 on failure.
int newResultDocument(const PCMWAVEFORMAT& format, DWORD frames) {
  // NewDocument makes the new slot current, so the index is read from the current document once
  // the buffer exists.
  if (!NewDocument(DOC_WAVE, TRUE, nullptr)) return -1;
  const UINT buffer = CreateWaveBuffer(format, frames, FALSE);
  if (!buffer) {
    DropNewDocument();
    return -1;
  }
  const int index = currentDocumentIndex();
  document(index).buffer = static_cast<WORD>(buffer);
  return index;
}

// Gives a new document's slot back whole (out of the open order, its buffer freed).
void dropResultDocument(int index) {
  // The slot is made current first because DropNewDocument takes no index.
  Document& doc = document(index);
  if (!doc.inUse) return;
  if (doc.buffer) FreeWaveBuffer(doc.buffer);
  doc.buffer = 0;
  SetCurrentDocument(index);
  DropNewDocument();
}

void finishResult(int index) {
  // A new result is marked modified since it has never been saved.
  document(index).modified = 1;
  SetCurrentDocument(index);
}

// Reads one sample of `bytes` bytes.
std::int32_t sampleAt(const BYTE* p, WORD bytes) {
  // An 8-bit sample is read unsigned, 0 to 255; a 16-bit one is copied out with memcpy, which
  // needs no alignment.
  if (bytes == 1) return *p;
  std::int16_t v = 0;
  std::memcpy(&v, p, 2);
  return v;
}

// The value is cut to the sample's size with no clamping; callers keep it in range.
void putSample(BYTE* p, WORD bytes, std::int32_t v) {
  if (bytes == 1) {
    *p = static_cast<BYTE>(v);
    return;
  }
  const auto s = static_cast<std::int16_t>(v);
  std::memcpy(p, &s, 2);
}

std::int32_t silenceOf(WORD bytes) { return bytes == 1 ? 128 : 0; }

// Reads k frames of `buffer` into `block`, or silence when the buffer has ended (`frames` left).
bool readOrSilence(UINT buffer, DWORD available, DWORD k, BYTE* block, const PCMWAVEFORMAT& f) {
  const DWORD from = std::min(available, k);
  if (from > 0 && !ReadFrames(buffer, from, block)) return false;
  const std::size_t filled = std::size_t{from} * f.wf.nBlockAlign;
  std::memset(block + filled, f.wBitsPerSample == 8 ? 128 : 0, std::size_t{k} * f.wf.nBlockAlign - filled);
  return true;
}

// The frames of a and b side by side into `result`: `combine` makes k frames of block 3 from
// block 1 (a's frames) and block 2 (b's frames); a buffer that ended reads as silence.
template <typename Combine>
bool combineBuffers(UINT result, UINT a, UINT b, DWORD pieceBytes, Combine combine) {
  ScratchBlocks blocks;
  if (!blocks.locked()) return false;
  const PCMWAVEFORMAT fa = WaveBufferFormat(a);
  const PCMWAVEFORMAT fb = WaveBufferFormat(b);
  const DWORD framesA = WaveBufferFrames(a);
  const DWORD framesB = WaveBufferFrames(b);
  const DWORD total = std::max(framesA, framesB);
  const DWORD perPiece = pieceBytes / fb.wf.nBlockAlign;
  OpenBufferPair open(a, b);
  OpenBuffer out(result);
  if (!open.opened() || !out.opened()) return false;
  DWORD done = 0;
  while (done < total) {
    const DWORD k = std::min(perPiece, total - done);
    if (!readOrSilence(a, framesA > done ? framesA - done : 0, k, blocks.bytes(1), fa) ||
        !readOrSilence(b, framesB > done ? framesB - done : 0, k, blocks.bytes(2), fb)) {
      return false;
    }
    combine(blocks.bytes(3), blocks.bytes(1), blocks.bytes(2), k);
    if (!AppendFrames(result, k, blocks.bytes(3))) return false;
    done += k;
  }
  return true;
}

// Checked again after the dialog, since the chosen document must still be an open wave document
// with a buffer, and so must the current one.
bool bothStillThere(int current, int chosen) {
  for (int index : {current, chosen}) {
    const Document& doc = document(index);
    if (!doc.inUse || doc.kind != DOC_WAVE || doc.buffer == 0) return false;
  }
  return true;
}

// The partner of Merge or Mix: without candidates box `noPartnerText`, else the list dialog
// with its title and label. The chosen document while it and `current` are still there, else
// -1.
int choosePartner(HWND window, int current, UINT noPartnerText, UINT title, UINT label) {
  if (FillCandidateList() == 0) {
    noPartnerBox(noPartnerText);
    return -1;
  }
  CandidateList& list = Candidates();
  list.titleId = title;
  list.labelId = label;
  const int line = RunDialog(program().instance, "MERGE", window, MERGEDLGPROC);
  // A line outside the list, such as the answer of a cancelled dialog, gives -1.
  if (line < 0 || line >= list.count) return -1;
  const int chosen = list.documents[static_cast<std::size_t>(line)];
  return bothStillThere(current, chosen) ? chosen : -1;
}

// The end of a command that made document `made` out of `current` and `chosen`: when it went
// well the new document becomes current, marked modified, and box `doneText` names all three;
// otherwise the new document is dropped and `current` is current again. Answers 1 when made.
BOOL endCombination(bool ok, int current, int chosen, int made, UINT doneText) {
  // On failure a half-made result is dropped and the document current before the command is
  // restored.
  if (!ok) {
    if (made >= 0) dropResultDocument(made);
    SetCurrentDocument(current);
    return 0;
  }
  finishResult(made);
  informationBox(doneText, current, chosen, made);
  return 1;
}

}  // namespace

CandidateList& Candidates() { return perCopy<CandidateList>(); }

// A candidate is another open wave document with a buffer whose channels, rate and bits all match
// the current one's; the list is rebuilt from empty each call.
int FillCandidateList() {
  CandidateList& list = Candidates();
  list.count = 0;
  const int current = currentDocumentIndex();
  const PCMWAVEFORMAT f = WaveBufferFormat(document(current).buffer);
  for (int index = 0; index < MAX_DOCUMENTS; ++index) {
    const Document& doc = document(index);
    if (index == current || !doc.inUse || doc.kind != DOC_WAVE || doc.buffer == 0) continue;
    const PCMWAVEFORMAT g = WaveBufferFormat(doc.buffer);
    if (g.wf.nChannels == f.wf.nChannels && g.wf.nSamplesPerSec == f.wf.nSamplesPerSec &&
        g.wBitsPerSample == f.wBitsPerSample) {
      list.documents[static_cast<std::size_t>(list.count++)] = index;
    }
  }
  return list.count;
}

BOOL SplitStereo() {
  const int source = currentDocumentIndex();
  const UINT src = document(source).buffer;
  const PCMWAVEFORMAT f = WaveBufferFormat(src);
  // Only stereo sources can be split.
  if (f.wf.nChannels != 2) return 0;
  WaitCursor wait;
  const PCMWAVEFORMAT half = WithSampleLayout(f, 1, f.wBitsPerSample);
  const DWORD frames = WaveBufferFrames(src);
  const int left = newResultDocument(half, frames);
  // The right document is made only when the left one was.
  const int right = left < 0 ? -1 : newResultDocument(half, frames);
  bool ok = right >= 0;
  if (ok) {
    ScratchBlocks blocks;
    const WORD bytes = static_cast<WORD>(f.wBitsPerSample / 8);
    const UINT l = document(left).buffer;
    const UINT r = document(right).buffer;
    OpenBuffer a(src), b(l), c(r);
    ok = blocks.locked() && a.opened() && b.opened() && c.opened();
    const DWORD perPiece = kMixPieceBytes / f.wf.nBlockAlign;
    // Any failed step stops the loop; the result documents are then dropped below.
    for (DWORD done = 0; ok && done < frames;) {
      const DWORD k = std::min(perPiece, frames - done);
      ok = ReadFrames(src, k, blocks.bytes(1)) != 0;
      for (DWORD j = 0; ok && j < k; ++j) {
        // In stereo frame j the left sample sits at 2j samples and the right one at 2j + 1; each
        // goes to sample j of its own block.
        std::memcpy(blocks.bytes(2) + std::size_t{j} * bytes, blocks.bytes(1) + std::size_t{j} * 2 * bytes, bytes);
        std::memcpy(blocks.bytes(3) + std::size_t{j} * bytes, blocks.bytes(1) + (std::size_t{j} * 2 + 1) * bytes, bytes);
      }
      ok = ok && AppendFrames(l, k, blocks.bytes(2)) && AppendFrames(r, k, blocks.bytes(3));
      done += k;
    }
  }
  // Both new documents are dropped, the later one first, and the source becomes current again.
  if (!ok) {
    if (right >= 0) dropResultDocument(right);
    if (left >= 0) dropResultDocument(left);
    SetCurrentDocument(source);
    return 0;
  }
  // The right document is marked modified directly; finishResult marks the left one and makes it
  // current.
  document(right).modified = 1;
  finishResult(left);
  informationBox(IDS_SPLIT_DONE, source, left, right);
  return 1;
}

BOOL MergeMono(HWND window) {
  const int current = currentDocumentIndex();
  const PCMWAVEFORMAT f = WaveBufferFormat(document(current).buffer);
  // Merge needs a mono current document; the candidate list then offers only mono partners of the
  // same rate and bits.
  if (f.wf.nChannels != 1) return 0;
  const int chosen = choosePartner(window, current, IDS_NO_MERGE_PARTNER, IDS_MERGE_TITLE, IDS_MERGE_LABEL);
  if (chosen < 0) return 0;
  WaitCursor wait;
  const UINT a = document(current).buffer;
  const UINT b = document(chosen).buffer;
  // The result is as long as the longer source; the shorter side reads as silence.
  const int made = newResultDocument(WithSampleLayout(f, 2, f.wBitsPerSample), std::max(WaveBufferFrames(a), WaveBufferFrames(b)));
  const WORD bytes = static_cast<WORD>(f.wBitsPerSample / 8);
  // The current document is the left channel, the chosen one the right channel.
  const bool ok = made >= 0 && combineBuffers(document(made).buffer, a, b, kMergePieceBytes,
                                              [bytes](BYTE* out, const BYTE* left, const BYTE* right, DWORD k) {
                                                for (DWORD j = 0; j < k; ++j) {
                                                  std::memcpy(out + std::size_t{j} * 2 * bytes, left + std::size_t{j} * bytes, bytes);
                                                  std::memcpy(out + (std::size_t{j} * 2 + 1) * bytes, right + std::size_t{j} * bytes, bytes);
                                                }
                                              });
  return endCombination(ok, current, chosen, made, IDS_MERGE_DONE);
}

BOOL MixDocuments(HWND window) {
  const int current = currentDocumentIndex();
  const int chosen = choosePartner(window, current, IDS_NO_MIX_PARTNER, IDS_MIX_TITLE, IDS_MIX_LABEL);
  if (chosen < 0) return 0;
  WaitCursor wait;
  const UINT a = document(current).buffer;
  const UINT b = document(chosen).buffer;
  const PCMWAVEFORMAT f = WaveBufferFormat(a);
  const int made = newResultDocument(f, std::max(WaveBufferFrames(a), WaveBufferFrames(b)));
  const WORD bytes = static_cast<WORD>(f.wBitsPerSample / 8);
  // Each sample of every channel is combined on its own, so the loop counts frames times channels.
  const DWORD samplesPerFrame = f.wf.nChannels;
  // Each side is halved (toward zero) around silence, then the halves are added.
  const bool ok = made >= 0 && combineBuffers(document(made).buffer, a, b, kMixPieceBytes,
                                              [bytes, samplesPerFrame](BYTE* out, const BYTE* x, const BYTE* y, DWORD k) {
                                                const std::int32_t silence = silenceOf(bytes);
                                                for (DWORD i = 0; i < k * samplesPerFrame; ++i) {
                                                  const std::size_t at = std::size_t{i} * bytes;
                                                  // Halving first keeps the sum in range: 16-bit 3 and
                                                  // 5 give 1 + 2 = 3; 8-bit 200 and 100 give 72/2 +
                                                  // (-28)/2 + 128 = 150.
                                                  const std::int32_t v = (sampleAt(x + at, bytes) - silence) / 2 +
                                                                         (sampleAt(y + at, bytes) - silence) / 2 + silence;
                                                  putSample(out + at, bytes, v);
                                                }
                                              });
  return endCombination(ok, current, chosen, made, IDS_MIX_DONE);
}

// A linear blend over the overlap: j = 0 gives a and j = length gives b; with length 4, j 1, a
// 1000 and b 0 it gives 750. Eight-bit values are blended around 128. The caller only calls this
// with a length above 0.
std::int32_t CrossFadeSample(std::int32_t a, std::int32_t b, DWORD j, DWORD length, bool sixteenBit) {
  const double rest = static_cast<double>(length) - j;
  if (sixteenBit) return static_cast<std::int32_t>((rest * a + static_cast<double>(j) * b) / length);
  return static_cast<std::int32_t>(128.0 + ((a - 128) * rest + (b - 128) * static_cast<double>(j)) / length);
}

BOOL CrossFade(HWND window) {
  const int current = currentDocumentIndex();
  if (FillCandidateList() == 0) {
    noPartnerBox(IDS_NO_CROSS_FADE_PARTNER);
    return 0;
  }
  // The length dialog, in one of three forms, answers the chosen candidate's line.
  const int line = RunLengthDialog(window, {"CROSSFADE_SAMPLE", CROSSFADESAMPLEDLGPROC}, {"CROSSFADE_TIME", CROSSFADETIMEDLGPROC},
                                   {"CROSSFADE_SMPTE", CROSSFADESMPTEDLGPROC});
  const CandidateList& list = Candidates();
  if (line < 0 || line >= list.count) return 0;
  const int chosen = list.documents[static_cast<std::size_t>(line)];
  if (!bothStillThere(current, chosen)) return 0;
  WaitCursor wait;
  const UINT a = document(current).buffer;
  const UINT b = document(chosen).buffer;
  const PCMWAVEFORMAT f = WaveBufferFormat(a);
  const DWORD framesA = WaveBufferFrames(a);
  const DWORD framesB = WaveBufferFrames(b);
  // The overlap cannot be longer than either document.
  const DWORD length = std::min({static_cast<DWORD>(RememberedEffects().crossLength), framesA, framesB});
  // The overlap is counted once: 1000 and 800 frames with an overlap of 200 give 1600.
  const int made = newResultDocument(f, framesA + framesB - length);
  bool ok = made >= 0;
  const UINT r = ok ? document(made).buffer : 0;
  // In that example a's frames 0–799 go to 0 and b's frames 200–799 go to 1000, leaving 800–999
  // for the blended overlap.
  ok = ok && CopyFrames(r, 0, a, 0, framesA - length) && CopyFrames(r, framesA, b, length, framesB - length);
  if (ok && length > 0) {
    ScratchBlocks blocks;
    const WORD bytes = static_cast<WORD>(f.wBitsPerSample / 8);
    const DWORD samplesPerFrame = f.wf.nChannels;
    const DWORD perPiece = kMixPieceBytes / WaveBufferFormat(b).wf.nBlockAlign;
    OpenBufferPair open(a, b);
    OpenBuffer out(r);
    ok = blocks.locked() && open.opened() && out.opened() && SeekFrames(a, framesA - length) &&
         SeekFrames(r, framesA - length);
    for (DWORD j = 0; ok && j < length;) {
      const DWORD k = std::min(perPiece, length - j);
      ok = ReadFrames(a, k, blocks.bytes(1)) && ReadFrames(b, k, blocks.bytes(2));
      for (DWORD f2 = 0; ok && f2 < k; ++f2) {
        for (DWORD c = 0; c < samplesPerFrame; ++c) {
          // The byte offset of channel c of frame f2, the same in all three blocks.
          const std::size_t at = (std::size_t{f2} * samplesPerFrame + c) * bytes;
          putSample(blocks.bytes(3) + at, bytes,
                    CrossFadeSample(sampleAt(blocks.bytes(1) + at, bytes), sampleAt(blocks.bytes(2) + at, bytes), j + f2,
                                    length, bytes == 2));
        }
      }
      ok = ok && AppendFrames(r, k, blocks.bytes(3));
      j += k;
    }
  }
  return endCombination(ok, current, chosen, made, IDS_CROSS_FADE_DONE);
}

}  // namespace wavedeck
