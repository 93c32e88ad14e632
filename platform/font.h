// TrueType fonts: faces matched by name with fontconfig, glyphs rasterised
// bilevel and hinted with FreeType (the platform's text without smoothing,
// so a covered pixel is exactly the text colour), or, for a font made with
// another GlyphRendering, hinted and rasterised another way: grayscale or
// LCD subpixel coverage, under another hinting mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/face_style.h"
#include "platform/types.h"

namespace plat {

constexpr std::uint8_t DEFAULT_CHARSET = 1;
constexpr std::uint8_t SHIFTJIS_CHARSET = 128;
constexpr int LF_FACESIZE = 32;

// A font description. Height < 0: character height (em) in pixels; > 0: cell
// height (ascent + descent) in pixels; 0: a default size. The face name is
// code page 932 text of at most 31 bytes and a terminating zero.
struct LOGFONT {
  std::int32_t lfHeight = 0;
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};

  // Copies at most 31 bytes of face and terminates it.
  void SetFaceName(std::string_view face);
};
static_assert(sizeof(LOGFONT) == 60, "a font description is 60 bytes");

struct TEXTMETRIC {
  int tmHeight = 0;  // ascent + descent: the line height
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = 0;
  std::uint8_t tmCharSet = 0;
};

// The screen's vertical resolution in dots per inch: 96 unless set. One
// value for the process, read by every thread.
int ScreenDpiY();
void SetScreenDpiY(int dpi);

// The largest character height a font is made with, in pixels; larger
// requests are limited to it (a glyph of this size is 32 MiB as a bit mask).
constexpr int kMaxCharHeight = 16384;
// The character height in pixels of a point font of `tenths` tenths of a
// point at the screen's resolution, before the limit above.
std::int64_t PointFontCharHeight(std::int64_t tenths);
// The character height used for a description of height 0.
constexpr int kDefaultCharHeight = 16;

class FontInstance;
class OutlineGlyph;

// What the instance's character-indexed calls (Advance, Render...) take:
// a code point, or a glyph of a face by its index, as a shaped line places
// it. A glyph key names the face by a slot: 0 the instance's own face, any
// other a face characters are taken from when the own face lacks them (the
// same face in every instance). Code points never reach these values.
constexpr char32_t kGlyphKeyBit = 0x40000000u;
constexpr char32_t GlyphKey(int slot, unsigned glyph) {
  return kGlyphKeyBit | (static_cast<char32_t>(slot & 0xFF) << 16) | (glyph & 0xFFFFu);
}
constexpr bool IsGlyphKey(char32_t key) { return (key & 0xFF000000u) == kGlyphKeyBit; }
constexpr int GlyphKeySlot(char32_t key) { return static_cast<int>((key >> 16) & 0xFF); }
constexpr unsigned GlyphKeyIndex(char32_t key) { return key & 0xFFFFu; }

// How a font's glyphs are hinted and rasterised. The default is the
// platform's text: the font's own hinter for bilevel output
// (FT_LOAD_TARGET_MONO), rendered bilevel.
struct GlyphRendering {
  enum class Target : std::uint8_t {
    kMono,  // one bit a pixel (FT_RENDER_MODE_MONO)
    kGray,  // a coverage byte a pixel (FT_RENDER_MODE_NORMAL)
    kLcd,   // three coverage bytes a pixel, left to right (FT_RENDER_MODE_LCD)
    kLcdV,  // three a pixel, top to bottom (FT_RENDER_MODE_LCD_V)
  };
  // The hinting modes: the target's own (mono: FT_LOAD_TARGET_MONO, gray:
  // FT_LOAD_TARGET_NORMAL, LCD: FT_LOAD_TARGET_LCD or _LCD_V), none
  // (FT_LOAD_NO_HINTING), light (FT_LOAD_TARGET_LIGHT), the font's own
  // hinter for the target's kind of output (mono: FT_LOAD_TARGET_NORMAL,
  // gray: the same, LCD: FT_LOAD_TARGET_LCD or _LCD_V) and FreeType's
  // auto-hinter (FT_LOAD_FORCE_AUTOHINT with the target's own).
  static constexpr int kHintDefault = 0, kHintNone = 1, kHintLight = 2, kHintNative = 3, kHintAuto = 4;
  // LCD filters: FreeType's default, light, legacy, none.
  static constexpr int kLcdFilterDefault = 0, kLcdFilterLight = 1, kLcdFilterLegacy = 2, kLcdFilterNone = 3;

  Target target = Target::kMono;
  int hinting = kHintDefault;   // 0..4; others are taken as 0
  int lcdFilter = kLcdFilterDefault;  // 0..3, LCD targets only; others are taken as 0
  bool stemDarkening = false;   // FreeType's stem darkening, where its hinter applies it
  // How a line is laid out: false, one advance per character (each from the
  // face that has it); true, shaped by HarfBuzz with the face's kerning,
  // ligatures, marks and default OpenType features, its right-to-left runs
  // in the order of the Unicode bidirectional algorithm (FriBidi).
  bool shaped = false;

  // Values outside their ranges brought to the defaults, and settings the
  // target does not use (the filter outside LCD) too: renderings that draw
  // the same compare equal.
  GlyphRendering Normalized() const;
  friend bool operator==(const GlyphRendering&, const GlyphRendering&) = default;
};

// A glyph as its face designs it: no hinting, no scaling. Points are in
// font units, x to the right and y up from the pen position on the
// baseline; contour k ends at point contourEnds[k]. A tag's bit 0 marks a
// point on the curve; off the curve, bit 1 marks a cubic control point and
// its absence a quadratic one (FreeType's tags). A glyph without contours
// (a space) has no points.
struct GlyphOutline {
  struct Point {
    std::int32_t x = 0, y = 0;
  };
  std::vector<Point> points;
  std::vector<std::uint8_t> tags;
  std::vector<int> contourEnds;
  int advance = 0;  // the pen's advance, font units
  int unitsPerEm = 0;
  int ascender = 0, descender = 0;  // the face's (hhea), in font units; the descender below 0
  bool evenOdd = false;  // filled by the even-odd rule instead of non-zero winding
};

// A face's vertical metrics as designed, in font units: those the text
// metrics' ascent and descent are scaled from.
struct DesignMetrics {
  int unitsPerEm = 0;
  int ascent = 0;
  int descent = 0;
};

// A font handle. Cheap to create and copy: descriptions that resolve to the
// same face file and size share one cached instance. Fonts can be made on
// any thread; a font is used on the thread that made it (each thread has
// instances of its own).
class Font {
 public:
  Font() = default;

  // A font of `tenths` tenths of a point at the screen's resolution: the
  // character height is |tenths| * dpi / 720 pixels, rounded.
  bool CreatePointFont(int tenths, std::string_view face, const GlyphRendering& rendering = {});
  bool CreateFontIndirect(const LOGFONT& lf, const GlyphRendering& rendering = {});
  // The same with a style of the face's family and its axes set
  // (MatchFace(face, style)); an empty style is the calls above.
  bool CreatePointFont(int tenths, std::string_view face, const FaceStyle& style,
                       const GlyphRendering& rendering = {});
  bool CreateFontIndirect(const LOGFONT& lf, const FaceStyle& style, const GlyphRendering& rendering = {});
  void DeleteObject() { impl_.reset(); }

  bool IsNull() const { return impl_ == nullptr; }
  explicit operator bool() const { return impl_ != nullptr; }

  // The description the font was created from (GetObject).
  bool GetLogFont(LOGFONT* lf) const;
  // How its glyphs are hinted and rasterised (normalised); the default for
  // an empty handle.
  GlyphRendering rendering() const;
  // The style it was created with; empty for an empty handle.
  const FaceStyle& Style() const;

  // What the device context draws with; null for an empty handle.
  const FontInstance* instance() const;

  friend bool operator==(const Font& a, const Font& b) { return a.impl_ == b.impl_; }

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

// A face at one pixel size, shared by all fonts of one thread that resolve
// to it.
// The device context's text output and measurement run on it.
class FontInstance {
 public:
  struct Glyph {
    int left = 0;     // offset of the bitmap's left edge from the pen position
    int top = 0;      // rows of the bitmap above the baseline
    int width = 0;    // bitmap width in pixels
    int rows = 0;     // bitmap height in pixels
    // Bytes per bitmap row. A bilevel glyph has one bit per pixel, MSB
    // first; a grayscale one a coverage byte per pixel (0 none .. 255
    // whole); an LCD one three bytes per pixel, its left, middle and right
    // subpixel's coverage; a vertical LCD one three rows per pixel row,
    // its top, middle and bottom subpixel's.
    int pitch = 0;
    int advance = 0;  // pen advance in pixels
    const std::uint8_t* bits = nullptr;
    // Only the part of the glyph within the window RenderWithin was given:
    // left, top, width and rows are that part's. Never kept by a cache.
    bool part = false;
    // The bitmap's kind: the font's rendering target.
    GlyphRendering::Target format = GlyphRendering::Target::kMono;
  };

  virtual ~FontInstance() = default;

  // A key for caches of what is made from its glyphs: the same for the
  // instances (of any thread) of the same font bytes, face, axes, size and
  // rendering made while the same fonts are added (platform/font_file.h),
  // whose glyphs are the same; different for every other instance ever
  // made in the process.
  std::uint64_t id() const { return id_; }
  int pixelHeight() const { return ppem_; }
  // How the glyphs are hinted and rasterised (normalised).
  const GlyphRendering& rendering() const { return rendering_; }
  const TEXTMETRIC& metrics() const { return metrics_; }
  const std::string& familyName() const { return family_; }  // UTF-8
  const std::string& filePath() const { return path_; }

  // A line laid out by shaping: each glyph's key, its pen position in
  // pixels from the line's start, and how far above the baseline it sits;
  // the glyphs in visual order, left to right.
  struct ShapedGlyph {
    char32_t key = 0;
    std::int64_t x = 0;
    int rise = 0;
  };
  struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;
    std::int64_t width = 0;  // the pen's advance over the whole line
  };
  // One line of UTF-8 text (no line feed) as shaping lays it out: control
  // characters take no room and draw nothing. The result stays valid until
  // the next call on this instance. Without a shaper (the base class), one
  // advance per character.
  virtual const ShapedLine& Shape(std::string_view line) const;

  // Pen advance of one character (code point, glyph key, or
  // cp932::kInvalid).
  virtual int Advance(char32_t c) const = 0;
  // The glyph of a character. The result stays valid until the next call
  // of Render, RenderWithin, Advance or DesignGlyph on this instance. A
  // glyph that is not drawn whole (DrawnWhole) comes without bits: only
  // RenderWithin draws it.
  virtual Glyph Render(char32_t c) const = 0;
  // The glyph of a character for drawing into `window`: pixels from the pen
  // position on the baseline, x to the right and y down. A glyph drawn whole
  // comes as Render gives it, whatever the window; a larger one (a damaged
  // or hostile font's) is rendered only where it meets the window, as the
  // part of it there (Glyph::part), placed where the whole bitmap has it;
  // its pixels are the whole bitmap's but where the bilevel rasteriser
  // rounds an edge that the window's border cuts differently (a crossing
  // one pixel over). No bits when it misses the window. Valid as Render's
  // result.
  virtual Glyph RenderWithin(char32_t c, const RECT& window) const {
    (void)window;
    return Render(c);
  }
  // The glyph Render draws for a character, as designed (from the face
  // that Render takes it from): unhinted, in that face's font units. False,
  // with *out emptied, for a character without a glyph (a control
  // character), and for every character of a font without outlines.
  virtual bool DesignGlyph(char32_t c, GlyphOutline* out) const {
    (void)c;
    *out = GlyphOutline{};
    return false;
  }
  // The face's design metrics; all 0 for a font without them.
  virtual DesignMetrics Design() const { return DesignMetrics{}; }
  // The glyph Render draws, as an outline that renders on any thread (and
  // on several at once) to exactly the bits Render gives: for large glyphs,
  // whose bitmaps are megabytes. Null for a font that is not bilevel
  // (GlyphRendering::Target::kMono), for a glyph Render keeps (a font of at
  // most kCacheLimit pixels), a character without a glyph, and a glyph that
  // is not an outline; Render draws those. Null too for a glyph that is not
  // drawn whole (DrawnWhole), which RenderWithin draws.
  virtual std::unique_ptr<OutlineGlyph> RenderOutline(char32_t c) const;
  // Glyphs of fonts up to this many pixels are kept once rendered; larger
  // ones are rendered on every call, so that a factor-64 font does not hold
  // megabytes per glyph.
  static constexpr int kCacheLimit = 256;
  // An instance keeps the bitmaps of its glyphs up to this many bytes in
  // all; glyphs beyond are rendered again on every call.
  static constexpr std::size_t kKeptBytes = std::size_t{2} << 20;

  // Whether a glyph of this placement (its width, rows and pitch) at `ppem`
  // pixels is rendered whole: a bitmap of at most kWholeEms em (and 64
  // pixels more) each way and at most kWholeBytes. Every glyph of a font
  // made for reading is: the largest, at kMaxCharHeight pixels, is about an
  // em square of 32 MiB. A bitmap beyond is more than a display shows, of a
  // glyph whose outline runs far off its em; it is rendered only where it
  // is drawn (RenderWithin) and never kept.
  static bool DrawnWhole(const Glyph& placement, int ppem);
  static constexpr int kWholeEms = 8;
  static constexpr std::size_t kWholeBytes = std::size_t{64} << 20;

 protected:
  FontInstance();

  std::uint64_t id_;  // set once, as the instance is made
  int ppem_ = 0;
  GlyphRendering rendering_;
  TEXTMETRIC metrics_;
  std::string family_;
  std::string path_;
  mutable ShapedLine shaped_;  // the last line Shape laid out
};

// A large glyph's outline, hinted and placed, that renders its bitmap on
// any thread. Made by FontInstance::RenderOutline.
class OutlineGlyph {
 public:
  virtual ~OutlineGlyph() = default;
  // The glyph's placement, size, pitch and advance, as Render gives them;
  // no bits.
  const FontInstance::Glyph& glyph() const { return glyph_; }
  // Sets the glyph's bits in `bits`, glyph().rows x glyph().pitch bytes
  // that are zero; false when the rasteriser fails. Any thread, several at
  // once.
  virtual bool Render(std::uint8_t* bits) const = 0;

 protected:
  FontInstance::Glyph glyph_;
};

// Width of a line of UTF-8 text in a font, in pixels, laid out as the
// font's rendering says (GlyphRendering::shaped).
int TextWidth(const FontInstance& font, std::string_view text);

// The installed font fontconfig picks for a face name (code page 932), as
// the font matcher would: the face itself when installed, otherwise the best
// font covering Japanese. Empty when there is none. Family name in UTF-8.
// A face of a font file the user opened (font_file.h) comes before them.
struct FaceMatch {
  std::string path;
  int index = 0;  // FreeType's: a face of a collection, a variable face's named instance (from 1) in bits 16 and up
  std::string family;
  bool installed = false;  // the face asked for itself (or an opened file's), not a stand-in
  std::vector<AxisValue> variation;  // axes set beyond the index's own values: the face's tags, within their ranges
};
FaceMatch MatchFace(std::string_view face);

// The installed scalable font families that cover Japanese, each once, under
// the name a Japanese system shows (the family's Japanese name where it has
// one), in code page 932, without vertical "@" faces. Unsorted. A name longer
// than 31 bytes is cut before the character that would pass the 31st byte,
// as a face name holds it; MatchFace finds the family again from the cut
// name (or from one cut at the 31st byte).
std::vector<std::string> EnumJapaneseFamilies();

// Styles of a family and variable axes.

// One style of a family: a face, or a named instance of a variable face.
struct FaceStyleEntry {
  std::string name;  // the style's name as the face gives it, UTF-8, in English where it has one
  FaceMatch face;
  int weight = 0, slant = 0;  // on fontconfig's scales
};

struct FamilyStyles {
  std::string family;                 // UTF-8
  std::vector<FaceStyleEntry> styles;  // at most kMaxListedStyles: by width, then weight, then slant
  int total = 0;                      // the styles the family has, listed or not
  int current = -1;                   // the style MatchFace(face) draws, or -1
};

// The styles of the family that MatchFace finds for a face name (code page
// 932): those of the font files the user opened that carry the name, else
// those fontconfig lists for the installed family; for a face that is not
// installed, those of the family it is drawn with. Empty without a font.
FamilyStyles FaceFamilyStyles(std::string_view face);

// A face's variable axes, at most kMaxListedAxes of `total`, and their
// values at the face's index (a named instance's); none for a static face.
struct FaceAxes {
  std::vector<FontAxis> axes;
  std::vector<std::int32_t> values;  // one for each axis listed
  int total = 0;
};
FaceAxes AxesOfFace(const FaceMatch& face);

// The face of a style of the family MatchFace(face) finds, with its axes
// set: the style of that name, compared as family names are (without
// blanks, ASCII case folded), else MatchFace(face)'s own; each value of the
// variation that names an axis of that face, brought within the axis's
// range (the others are left out). An empty style is MatchFace(face).
FaceMatch MatchFace(std::string_view face, const FaceStyle& style);

}  // namespace plat
