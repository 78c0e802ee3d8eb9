// Moving frames inside one buffer, for the edits that shorten or lengthen a range in place.
#include "wavedeck/store/wave_store.h"

#include <algorithm>

namespace wavedeck {

namespace {

struct Piece {
  DWORD offset;  // from the first frame moved
  DWORD frames;
};

// The pieces of a move in the order that overwrites no frame before it has moved: front to
// back when the frames go down, back to front when they go up.
class MoveOrder {
 public:
  MoveOrder(DWORD n, DWORD pieceFrames, bool down)
      : n_(n), pieceFrames_(pieceFrames), count_((n + pieceFrames - 1) / pieceFrames), down_(down) {}
  DWORD count() const { return count_; }
  Piece operator[](DWORD i) const {
    const DWORD offset = (down_ ? i : count_ - 1 - i) * pieceFrames_;
    return {offset, std::min(pieceFrames_, n_ - offset)};
  }

 private:
  DWORD n_;
  DWORD pieceFrames_;
  DWORD count_;
  bool down_;
};

bool movePiece(UINT index, DWORD from, DWORD to, DWORD frames, void* block) {
  if (!ReadFramesAt(index, from, frames, block)) return false;
  if (WriteFramesAt(index, to, frames, block)) return true;
  // A write that failed may have landed in part; where the destination overlaps the piece's
  // own source, what landed has overwritten part of it. The block still holds the piece.
  const DWORD distance = from < to ? to - from : from - to;
  if (distance < frames) WriteFramesAt(index, from, frames, block);
  return false;
}

}  // namespace

BOOL MoveFrames(UINT index, DWORD from, DWORD to, DWORD n, DWORD pieceFrames, void* block) {
  if (n == 0 || from == to) return 1;
  if (pieceFrames == 0) return 0;
  OpenBuffer open(index);
  if (!open.opened()) return 0;
  const MoveOrder order(n, pieceFrames, to < from);
  DWORD moved = 0;
  while (moved < order.count() && movePiece(index, from + order[moved].offset, to + order[moved].offset,
                                             order[moved].frames, block)) {
    ++moved;
  }
  if (moved == order.count()) return 1;
  // The pieces that moved go back, the last one first, so that the frames at `from` are whole
  // again.
  while (moved > 0) {
    const Piece piece = order[--moved];
    if (!movePiece(index, to + piece.offset, from + piece.offset, piece.frames, block)) break;
  }
  return 0;
}

}  // namespace wavedeck
