// Off-screen pixel surfaces and the memory device context for flicker-free
// painting.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/types.h"

using plat::COLORREF;
using plat::SwapRedBlue;

// The description a surface's bitmap is made from: 32 bits per pixel,
// uncompressed, a negative height meaning rows are stored top-down.
struct BitmapInfoHeader {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

// A 32-bit top-down surface whose memory the renderers read and write
// directly. Pixels are 0x00RRGGBB (plat::Pixel), the stride is width * 4 and
// pixel (x, y) is m_pBits[y * width + x]. Every operation on an empty
// surface returns false (GetPixel: 0xFFFFFFFF) and touches nothing.
class CPicture {
 public:
  CPicture() = default;
  virtual ~CPicture();
  CPicture(const CPicture&) = delete;
  CPicture& operator=(const CPicture&) = delete;

  // Replaces any previous surface by a width x height one filled with 0 and
  // with the whole surface as clip rectangle. Fails for a size that is zero,
  // negative or too large to allocate, leaving the surface empty.
  bool Create(int width, int height);
  void Release();

  bool Fill(plat::Pixel pixel);
  bool GetPixel(int x, int y, plat::Pixel& out) const;
  // Writes only inside the clip rectangle and the surface.
  bool SetPixel(int x, int y, plat::Pixel pixel);
  bool SetClipRect(int left, int top, int right, int bottom);
  // Platform text into the surface, transparent background, format 0 into
  // (x, y, x + width, y + height). False for a null font or text.
  bool DrawText(const plat::Font* font, int x, int y, std::string_view text, COLORREF colour);
  // Both ends included, midpoint rule, through the clip rectangle.
  bool DrawLine(int x1, int y1, int x2, int y2, plat::Pixel pixel);
  // Columns left..right inclusive, rows top..bottom exclusive.
  bool FillRect(plat::Pixel pixel, int left, int top, int right, int bottom);

  bool IsValid() const { return m_pBits != nullptr; }
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  int Stride() const { return m_nStride; }
  int BitCount() const { return m_nBitCount; }
  plat::Pixel* Bits() { return m_pBits; }
  const plat::Pixel* Bits() const { return m_pBits; }
  plat::Pixel* Row(int y) { return m_pBits + static_cast<std::ptrdiff_t>(y) * m_nWidth; }
  const plat::Pixel* Row(int y) const {
    return m_pBits + static_cast<std::ptrdiff_t>(y) * m_nWidth;
  }
  const plat::RECT& ClipRect() const { return m_rcClip; }
  const BitmapInfoHeader& Info() const { return m_bmi; }
  // The bitmap to select into a device context; null when empty.
  plat::Bitmap* BitmapHandle() const { return m_hBitmap.get(); }

 private:
  std::unique_ptr<plat::Bitmap> m_hBitmap;
  BitmapInfoHeader m_bmi;
  plat::Pixel* m_pBits = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nBitCount = 0;
  int m_nStride = 0;
  plat::RECT m_rcClip;
};

// Copies min(maxWidth, width) x min(maxHeight, height) pixels of the surface
// to (x, y) of dc, after setting both contexts to MM_TEXT.
bool BitBltTo(const CPicture* surface, plat::DC* dc, int x, int y, int maxWidth, int maxHeight);

// A memory device context for one paint: drawing goes into a bitmap as large
// as the target's clip box, in the target's coordinates, and reaches the
// target in one block copy when the object is destroyed.
class CMemDCEx : public plat::DC {
 public:
  explicit CMemDCEx(plat::DC* target);
  ~CMemDCEx() override;

  const plat::RECT& Rect() const { return m_rect; }
  bool IsMemDC() const { return m_bMemDC; }

 private:
  std::unique_ptr<plat::Bitmap> m_bitmap;
  plat::Bitmap* m_pOldBitmap = nullptr;
  plat::DC* m_pDC;
  plat::RECT m_rect;
  bool m_bMemDC = false;
};
