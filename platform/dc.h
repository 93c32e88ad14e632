// Device contexts: drawing state and operations over a 32-bit bitmap.
//
// A memory device context draws on the bitmap selected into it; a client
// device context draws on a window's backing bitmap, which the GUI shows,
// and tells the window what changed when it is released. Every pixel read or
// write is one call through the device context: code that wants speed works
// on surface memory instead.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/font.h"
#include "platform/pen.h"
#include "platform/types.h"

namespace plat {

// Where a device context's fills and pen strokes go when it draws on no
// bitmap: a surface of a given size that keeps what is drawn its own way.
// Rectangles and masks arrive in device coordinates, already clipped.
class RasterSink {
 public:
  virtual ~RasterSink() = default;
  virtual void FillRect(const RECT& rect, Pixel colour) = 0;
  virtual void FillMask(const StrokeMask& mask, Pixel colour) = 0;
};

class DC {
 public:
  DC();
  virtual ~DC();
  DC(const DC&) = delete;
  DC& operator=(const DC&) = delete;

  // Selection. Each returns what was selected before.
  Bitmap* SelectBitmap(Bitmap* bitmap);
  Font SelectFont(const Font& font);
  Pen SelectPen(const Pen& pen);
  Brush SelectBrush(const Brush& brush);
  Bitmap* GetBitmap() const { return bitmap_; }
  // Draws fills and pen strokes into sink, a surface covering `bounds` (in
  // device pixels, which may reach below 0), in place of a bitmap (null:
  // none). Text, pixel reads and writes and block copies do nothing on a
  // sink.
  void SelectSink(RasterSink* sink, const RECT& bounds);
  const Font& GetFont() const { return font_; }

  // Attributes.
  COLORREF SetTextColor(COLORREF c);
  COLORREF GetTextColor() const { return textColor_; }
  COLORREF SetBkColor(COLORREF c);
  COLORREF GetBkColor() const { return bkColor_; }
  int SetBkMode(int mode);
  int GetBkMode() const { return bkMode_; }
  int GetDeviceCaps(int index) const;
  bool IsPrinting() const { return false; }

  // Mapping from logical to device coordinates.
  // Whether logical coordinates are device pixels (MM_TEXT, or a mapping
  // that works out the same).
  bool IsIdentityMapping() const { return identity_; }
  // Where drawing may land, in device pixels: the bitmap (or sink) within
  // the clip region.
  const RECT& DeviceClipRect() const { return deviceClip_; }
  int SetMapMode(int mode);
  int GetMapMode() const { return mapMode_; }
  POINT SetWindowOrg(int x, int y);
  POINT GetWindowOrg() const { return windowOrg_; }
  SIZE SetWindowExt(int cx, int cy);
  POINT SetViewportOrg(int x, int y);
  SIZE SetViewportExt(int cx, int cy);
  void LPtoDP(POINT* points, int count) const;
  void DPtoLP(POINT* points, int count) const;

  // Clipping, in device coordinates. A null rectangle removes the region.
  int SelectClipRgn(const RECT* region);
  // The clip box in logical coordinates: the region within the bitmap.
  int GetClipBox(RECT* rect) const;

  // Single pixels, in logical coordinates. GetPixel answers CLR_INVALID
  // outside the bitmap or the clip region.
  COLORREF GetPixel(int x, int y) const;
  bool SetPixelV(int x, int y, COLORREF c);
  // The pixels and changes of SetPixelV for colours[i] at (x + i, y), i <
  // count, a row clipped once where the mapping is one to one.
  void SetPixelsV(int x, int y, const COLORREF* colours, int count);

  // Fills. FillSolidRect also makes c the background colour.
  void FillSolidRect(const RECT& rect, COLORREF c);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
  bool FillRect(const RECT& rect, const Brush& brush);
  // One-pixel frame: top and left in topLeft, right and bottom in bottomRight.
  void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);

  // Block copies (SRCCOPY), in logical coordinates of each context.
  bool BitBlt(int x, int y, int width, int height, const DC* src, int sx, int sy,
              std::uint32_t rop = SRCCOPY);
  // Nearest-sample stretch without smoothing.
  bool StretchBlt(int x, int y, int width, int height, const DC* src, int sx, int sy,
                  int sw, int sh, std::uint32_t rop = SRCCOPY);

  // Lines with the selected pen.
  POINT MoveTo(int x, int y);
  bool LineTo(int x, int y);
  bool PolyBezierTo(const POINT* points, int count);
  POINT GetCurrentPosition() const { return position_; }

  // Text in the selected font; text is UTF-8. A font of bilevel
  // glyphs (GlyphRendering's kMono, every font's by default) sets the
  // pixels its glyphs cover; the glyphs of a grayscale or LCD font are not
  // drawn here (render/freetype_text.h blends them).
  SIZE GetTextExtent(std::string_view text) const;
  bool GetTextMetrics(TEXTMETRIC* tm) const;
  // Lines break at line feeds only (format 0); DT_SINGLELINE keeps one line,
  // DT_VCENTER centres it vertically, DT_CENTER horizontally. The output is
  // clipped to rect. Returns the height of the text.
  int DrawText(std::string_view text, const RECT& rect, unsigned format);
  bool TextOut(int x, int y, std::string_view text);

  // Records that pixels in a device rectangle changed (a client DC passes
  // this on to its window when it is released).
  void MarkChanged(const RECT& rect) { damage_ = damage_.Union(rect); }

 protected:
  // The device rectangle where drawing may land: bitmap and clip region.
  const RECT& DeviceClip() const { return deviceClip_; }
  const RECT& damage() const { return damage_; }

 private:
  POINT ToDevice(int x, int y) const {
    if (identity_) return POINT{x, y};
    return MapToDevice(x, y);
  }
  POINT MapToDevice(int x, int y) const;
  // Device position of a logical point in 1/64 pixel, and the pen's width
  // in device pixels: what pen strokes are drawn with.
  POINT ToDevice64(POINT p) const;
  double PenWidthPixels() const;
  void MappingChanged();
  void ClipChanged();
  RECT ToDevice(const RECT& r) const;
  void FillDevice(const RECT& rect, COLORREF c);
  void DrawLine(POINT from, POINT to);
  void Stroke(const POINT* path64, int count, PathKind kind, double width);
  void DrawTextLine(std::string_view line, int x, int top, const RECT& clip);

  Bitmap* bitmap_ = nullptr;
  RasterSink* sink_ = nullptr;
  RECT sinkBounds_;
  Font font_;
  Pen pen_;
  Brush brush_;
  COLORREF textColor_ = 0x000000;
  COLORREF bkColor_ = 0xFFFFFF;
  int bkMode_ = OPAQUE;
  int mapMode_ = MM_TEXT;
  POINT windowOrg_;
  SIZE windowExt_{1, 1};
  POINT viewportOrg_;
  SIZE viewportExt_{1, 1};
  bool hasClip_ = false;
  RECT clip_;
  POINT position_;
  RECT damage_;
  // Cached: whether logical and device coordinates are the same, and the
  // device clip rectangle.
  bool identity_ = true;
  RECT deviceClip_;
};

// A memory device context: draws on whatever bitmap is selected into it.
class MemoryDC : public DC {
 public:
  MemoryDC() = default;
  // CreateCompatibleDC: a new context for the same kind of device. Never
  // fails here; kept as an operation so callers read as they would.
  bool CreateCompatibleDC(const DC* /*reference*/) { return true; }
};

// A window as the drawing code sees it: a client area with a backing bitmap.
// The GUI shows the backing bitmap and learns of changes through the
// invalidate handler.
class Window {
 public:
  Window() = default;
  explicit Window(int width, int height) { SetClientSize(width, height); }
  virtual ~Window() = default;

  // Makes a new backing bitmap of this size (0 x 0 for none), filled with 0.
  bool SetClientSize(int width, int height);
  // Takes a bitmap, pixels and size, as the client area (null for none).
  void SetBacking(std::unique_ptr<Bitmap> bitmap) { backing_ = std::move(bitmap); }
  // The same, giving back the bitmap it had.
  std::unique_ptr<Bitmap> ReplaceBacking(std::unique_ptr<Bitmap> bitmap) {
    std::swap(backing_, bitmap);
    return bitmap;
  }
  RECT GetClientRect() const;
  Bitmap* backing() { return backing_.get(); }
  const Bitmap* backing() const { return backing_.get(); }

  Window* GetParent() const { return parent_; }
  void SetParent(Window* parent) { parent_ = parent; }

  // Called with the changed rectangle when a client DC is released.
  void SetInvalidateHandler(std::function<void(const RECT&)> handler) {
    onInvalidate_ = std::move(handler);
  }
  void Invalidate(const RECT& rect) {
    if (onInvalidate_ && !rect.IsEmpty()) onInvalidate_(rect);
  }

 private:
  std::unique_ptr<Bitmap> backing_;
  Window* parent_ = nullptr;
  std::function<void(const RECT&)> onInvalidate_;
};

// A device context over a window's client area.
class ClientDC : public DC {
 public:
  explicit ClientDC(Window* window);
  ~ClientDC() override;
  Window* window() const { return window_; }

 private:
  Window* window_;
};

}  // namespace plat
