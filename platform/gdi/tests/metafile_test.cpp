/*
 * Builds a 32 x 32 two-colour bitmap, records it into a memory metafile with a mapping mode,
 * window origin, window extent and one blit, and then checks the result three ways. The first test
 * reads the raw bytes through GlobalLock and walks the header and records. The second plays the
 * metafile into the canvas under an anisotropic mapping. The third feeds truncated and oversized
 * copies to playMetafileBytes. Every test builds its own bitmap and metafile and deletes both at
 * the end.
 */
#include "gdi_fixture.h"

#include "platform/gdi/metafile.h"
#include "platform/kernel/memory.h"

#include <cstring>

namespace px::gdi::testing {
namespace {

// Reads a little-endian 16-bit value at byte offset `at`, so bytes 0x09 0x00 give 9; dword joins
// two such words, low word first, and neither checks bounds.
std::uint16_t word(const std::uint8_t* b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
std::uint32_t dword(const std::uint8_t* b, std::size_t at) { return word(b, at) | (static_cast<std::uint32_t>(word(b, at + 2)) << 16); }

class MetafileTest : public GdiTest {
 protected:
  // A 32 x 32 picture: red left half, blue right half.
  HBITMAP picture() {
    HBITMAP bitmap = CreateCompatibleBitmap(screenDc, 32, 32);
    HDC memory = CreateCompatibleDC(screenDc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT left{0, 0, 16, 32}, right{16, 0, 32, 32};
    FillRect(memory, &left, red);
    FillRect(memory, &right, blue);
    // The bitmap is deselected before its DC goes, because recordPicture selects it into another
    // memory DC and a bitmap can sit in only one DC at a time.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(red);
    DeleteObject(blue);
    return bitmap;
  }

  // The object picture a server hands out: mode, window origin and extent, one blit.
  HMETAFILE recordPicture(HBITMAP bitmap) {
    HDC meta = CreateMetaFile(nullptr);
    EXPECT_TRUE(isMetafileDc(meta));
    HDC memory = CreateCompatibleDC(screenDc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // No viewport extent is recorded, so the size the picture plays at is decided by the target
    // DC's own mapping.
    SetMapMode(meta, MM_ANISOTROPIC);
    SetWindowOrg(meta, 0, 0);
    SetWindowExt(meta, 32, 32);
    EXPECT_TRUE(BitBlt(meta, 0, 0, 32, 32, memory, 0, 0, SRCCOPY));
    SelectObject(memory, old);
    DeleteDC(memory);
    return CloseMetaFile(meta);
  }
};

TEST_F(MetafileTest, RecordedPictureHasTheHeaderAndRecordsOfTheFormat) {
  HBITMAP bitmap = picture();
  HMETAFILE mf = recordPicture(bitmap);
  ASSERT_NE(mf, 0);
  const auto* b = static_cast<const std::uint8_t*>(GlobalLock(mf));
  const DWORD size = GlobalSize(mf);
  // The header is 9 words, 18 bytes, so anything shorter cannot hold it.
  ASSERT_GE(size, 18u);
  EXPECT_EQ(word(b, 0), 1);        // memory metafile
  EXPECT_EQ(word(b, 2), 9);        // header words
  EXPECT_EQ(word(b, 4), 0x0300);
  // The header stores the total size in 16-bit words, so doubling it must give GlobalSize's byte
  // count.
  EXPECT_EQ(dword(b, 6) * 2, size);  // size in words
  // The records in order: SetMapMode, SetWindowOrg, SetWindowExt, StretchDIB, end.
  std::vector<std::uint16_t> functions;
  // Each record starts with a dword size in words and a function word at +4; the walk stops once
  // fewer than 6 bytes remain.
  for (std::size_t at = 18; at + 6 <= size;) {
    functions.push_back(word(b, at + 4));
    const std::size_t words = dword(b, at);
    // A record of under 3 words could not cover its own size and function fields, and a zero size
    // would never advance `at`.
    ASSERT_GE(words, 3u);
    at += words * 2;
  }
  EXPECT_EQ(functions, (std::vector<std::uint16_t>{0x0103, 0x020B, 0x020C, 0x0F43, 0x0000}));
  // The first record's parameter starts at byte 24, right after its 6-byte size and function
  // fields.
  EXPECT_EQ(word(b, 18 + 6), MM_ANISOTROPIC);
  GlobalUnlock(mf);
  EXPECT_TRUE(DeleteMetaFile(mf));
  DeleteObject(bitmap);
}

TEST_F(MetafileTest, PlayingScalesThePictureToTheTargetsMapping) {
  HBITMAP bitmap = picture();
  HMETAFILE mf = recordPicture(bitmap);
  // A container shows the 32 x 32 picture in a 16 x 16 box at (20, 10).
  SetMapMode(canvasDc, MM_ANISOTROPIC);
  // Window extent 32 against viewport extent 16 halves the picture, so it covers x 20 to 35 and y
  // 10 to 25; red lands on x 20 to 27 and blue on x 28 to 35.
  SetViewportOrg(canvasDc, 20, 10);
  SetViewportExt(canvasDc, 16, 16);
  ASSERT_TRUE(PlayMetaFile(canvasDc, mf));
  // The mapping is reset before reading, because at() takes logical coordinates through GetPixel.
  SetMapMode(canvasDc, MM_TEXT);
  SetViewportOrg(canvasDc, 0, 0);
  EXPECT_EQ(at(21, 12), RGB(255, 0, 0));
  EXPECT_EQ(at(34, 24), RGB(0, 0, 255));
  EXPECT_EQ(at(37, 12), RGB(255, 255, 255));  // outside the box
  EXPECT_EQ(at(19, 12), RGB(255, 255, 255));
  DeleteMetaFile(mf);
  DeleteObject(bitmap);
}

TEST_F(MetafileTest, MalformedBitsAreRefusedWithoutReadingPastTheEnd) {
  HBITMAP bitmap = picture();
  HMETAFILE mf = recordPicture(bitmap);
  const DWORD size = GlobalSize(mf);
  std::vector<std::uint8_t> good(size);
  std::memcpy(good.data(), GlobalLock(mf), size);
  GlobalUnlock(mf);
  EXPECT_TRUE(playMetafileBytes(canvasDc, good));
  // The cut points are empty, inside the header, just past it, mid-record, and the end record cut
  // short.
  for (std::size_t cut : {std::size_t(0), std::size_t(10), std::size_t(20), good.size() / 2, good.size() - 2}) {
    std::vector<std::uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(playMetafileBytes(canvasDc, part)) << cut;
  }
  std::vector<std::uint8_t> lying = good;
  // Bytes 18 and 19 are the low word of the first record's size, so the record claims about 0xFFFF
  // words.
  lying[18] = 0xFF;  // the first record claims more words than there are
  lying[19] = 0xFF;
  EXPECT_FALSE(playMetafileBytes(canvasDc, lying));
  EXPECT_EQ(CreateMetaFile("C:\\PIC.WMF"), 0);  // only memory metafiles
  DeleteMetaFile(mf);
  DeleteObject(bitmap);
}

}  // namespace
}  // namespace px::gdi::testing
