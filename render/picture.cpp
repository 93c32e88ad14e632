#include "render/picture.h"

#include <algorithm>

#include "platform/bitmap.h"

CPicture::~CPicture() { Release(); }

bool CPicture::Create(int width, int height) {
  Release();
  m_bmi.biSize = 40;
  m_bmi.biWidth = width;
  m_bmi.biHeight = -height;
  m_bmi.biPlanes = 1;
  m_bmi.biBitCount = 32;
  m_bmi.biCompression = 0;  // uncompressed RGB
  m_hBitmap = plat::Bitmap::Create(width, height);
  if (!m_hBitmap) {
    m_bmi = BitmapInfoHeader{};
    return false;
  }
  m_pBits = m_hBitmap->bits();
  m_nWidth = width;
  m_nHeight = height;
  m_nBitCount = 32;
  m_nStride = width * 4;
  // Every pixel is 0 (black) already: the platform's bitmaps come cleared,
  // their pages untouched until drawn on, which a surface made at start-up
  // and not used yet then costs nothing.
  m_rcClip = plat::RECT{0, 0, std::max(width, 0), std::max(height, 0)};
  return true;
}

// m_rcClip keeps its old value here; SetPixel and SetClipRect test m_pBits before using it, and a
// successful Create sets it afresh.
void CPicture::Release() {
  m_hBitmap.reset();
  m_pBits = nullptr;
  m_bmi = BitmapInfoHeader{};
  m_nWidth = m_nHeight = m_nBitCount = m_nStride = 0;
}

bool CPicture::Fill(plat::Pixel pixel) {
  if (!m_pBits) return false;
  plat::FillPixels(m_pBits, static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight), pixel);
  return true;
}

bool CPicture::GetPixel(int x, int y, plat::Pixel& out) const {
  if (!m_pBits || x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight) {
    out = 0xFFFFFFFFu;
    return false;
  }
  out = Row(y)[x];
  return true;
}

bool CPicture::SetPixel(int x, int y, plat::Pixel pixel) {
  if (!m_pBits || !m_rcClip.Contains(x, y) || x < 0 || x >= m_nWidth || y < 0 ||
      y >= m_nHeight)
    return false;
  Row(y)[x] = pixel;
  return true;
}

bool CPicture::SetClipRect(int left, int top, int right, int bottom) {
  if (!m_pBits || left < 0 || top < 0) return false;
  // A left edge beyond the surface gives an empty rectangle, not an inverted one: on a surface 100
  // wide, 120 to 150 has its right edge cut to 100, its width raised from -20 to 0, and ends as
  // 120 to 120.
  right = std::min(right, m_nWidth);
  bottom = std::min(bottom, m_nHeight);
  const int width = std::max(right - left, 0);
  const int height = std::max(bottom - top, 0);
  m_rcClip = plat::RECT{left, top, left + width, top + height};
  return true;
}

bool CPicture::DrawText(const plat::Font* font, int x, int y, std::string_view text,
                        COLORREF colour) {
  if (!font || text.data() == nullptr) return false;
  plat::MemoryDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return false;
  plat::Bitmap* oldBitmap = m_hBitmap ? dc.SelectBitmap(m_hBitmap.get()) : nullptr;
  const plat::Font oldFont = dc.SelectFont(*font);
  dc.SetBkMode(plat::TRANSPARENT);
  dc.SetTextColor(colour);
  dc.DrawText(text, plat::RECT{x, y, x + m_nWidth, y + m_nHeight}, 0);
  dc.SelectFont(oldFont);
  if (m_hBitmap) dc.SelectBitmap(oldBitmap);
  return true;
}

bool CPicture::DrawLine(int x1, int y1, int x2, int y2, plat::Pixel pixel) {
  if (!m_pBits) return false;
  // The differences and their doubles are taken in 64 bits, since ends far apart would overflow an
  // int.
  const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const std::int64_t ax = 2 * (dx < 0 ? -dx : dx), ay = 2 * (dy < 0 ? -dy : dy);
  int x = x1, y = y1;
  SetPixel(x, y, pixel);
  if (ax > ay) {  // x-major: one pixel per column
    // err is the midpoint test scaled to whole numbers. From (0, 0) to (4, 2), ax is 8, ay is 4
    // and err starts at 0, which gives (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
    std::int64_t err = ay - ax / 2;
    while (x != x2) {
      if (err >= 0) {
        y += sy;
        err -= ax;
      }
      x += sx;
      err += ay;
      SetPixel(x, y, pixel);
    }
  } else {  // y-major: one pixel per row
    std::int64_t err = ax - ay / 2;
    while (y != y2) {
      if (err >= 0) {
        x += sx;
        err -= ay;
      }
      y += sy;
      err += ax;
      SetPixel(x, y, pixel);
    }
  }
  return true;
}

bool CPicture::FillRect(plat::Pixel pixel, int left, int top, int right, int bottom) {
  if (!m_pBits) return false;
  // DrawLine includes its last pixel, hence the extra column: left 2 and right 5 fill 4 columns.
  for (int y = top; y < bottom; ++y) DrawLine(left, y, right, y, pixel);
  return true;
}

bool BitBltTo(const CPicture* surface, plat::DC* dc, int x, int y, int maxWidth,
              int maxHeight) {
  if (!surface || !surface->BitmapHandle() || !dc) return false;
  plat::MemoryDC mem;
  if (!mem.CreateCompatibleDC(dc)) return false;
  plat::Bitmap* old = mem.SelectBitmap(surface->BitmapHandle());
  mem.SetMapMode(plat::MM_TEXT);
  dc->SetMapMode(plat::MM_TEXT);
  dc->BitBlt(x, y, std::min(maxWidth, surface->Width()), std::min(maxHeight, surface->Height()),
             &mem, 0, 0, plat::SRCCOPY);
  mem.SelectBitmap(old);
  return true;
}

CMemDCEx::CMemDCEx(plat::DC* target) : m_pDC(target) {
  if (!m_pDC) return;
  m_bMemDC = !m_pDC->IsPrinting();
  m_pDC->GetClipBox(&m_rect);
  if (m_bMemDC) {
    m_bitmap = plat::Bitmap::Create(m_rect.Width(), m_rect.Height());
    if (m_bitmap) {
      m_pOldBitmap = SelectBitmap(m_bitmap.get());
      // With a clip box starting at (30, 20), a caller's (30, 20) lands on the buffer's (0, 0).
      SetWindowOrg(m_rect.left, m_rect.top);
    } else {
      m_bMemDC = false;
    }
  }
  if (!m_bMemDC) {
    // Nothing to buffer into: draw straight onto the target's pixels, in its
    // coordinates.
    SelectBitmap(m_pDC->GetBitmap());
    SetWindowOrg(m_pDC->GetWindowOrg().x, m_pDC->GetWindowOrg().y);
  }
  // The destructor copies the whole box, so pixels nobody draws on need the background colour
  // beforehand.
  FillSolidRect(m_rect, m_pDC->GetBkColor());
}

CMemDCEx::~CMemDCEx() {
  if (!m_pDC) return;
  if (m_bMemDC) {
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left,
                  m_rect.top, plat::SRCCOPY);
    // m_bitmap is freed after this body has run, so it has to leave the context first.
    SelectBitmap(m_pOldBitmap);
  } else {
    m_pDC->MarkChanged(damage());
    SelectBitmap(nullptr);
  }
}
