#include "cli/value_warnings.h"

#include <cstdint>
#include <cstdlib>

#include "platform/font.h"
#include "platform/gamma.h"
#include "render/antialias.h"
#include "render/display_settings.h"

namespace {

std::string Setting(const char* key, std::int64_t value) {
  return std::string(key) + "=" + std::to_string(value);
}

// Tenths of a point as points: 155 is 15.5.
std::string Points(std::int64_t tenths) {
  // The fraction is made positive so that the sign appears once, and a whole part of 0 has lost
  // its sign, so it is put back: -5 gives "-0.5", -155 gives "-15.5", and 120 gives just "12".
  const std::int64_t whole = tenths / 10, tenth = std::abs(tenths % 10);
  std::string s = (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
  if (tenth != 0) s += "." + std::to_string(tenth);
  return s;
}

// Follows the choice of drawing path: the stroke font first, whatever the anti-aliasing type, then
// TYPE III if anti-aliasing is on, and otherwise the platform's font at its own size. The 64-bit
// copy keeps size * factor and std::abs(size) clear of 32-bit overflow.
std::string FontSizeEffect(const COptionItem& r) {
  const std::int64_t size = r.m_nFontSize;
  if (r.m_strFontFace == kStrokeFontFace) {
    // The stroke font's size is in whole points, so the tenths are dropped: 155 is drawn at 15,
    // and 9 becomes 0 and draws nothing.
    const std::int64_t points = size / 10;
    if (points < 1) return "the stroke font draws nothing at " + std::to_string(points) + " points";
    return "the stroke font draws it at " + std::to_string(points) + " points";
  }
  if (r.m_nTtfAntion != 0 && r.m_nAntiType == kModeTypeIII) {
    // TYPE III reduces a font `factor` times larger: on screen one of the
    // size times the factor, off screen one of the whole points' pixel
    // height times the factor. A height of 0 makes a font of the default.
    const std::int64_t factor = CDisplaySettings::OversamplingFactor(r.m_nOverType);
    std::int64_t large =
        r.m_nWinOptimize != 0
            ? std::llabs(std::int64_t{CAntialias::PointToPixelHeight(r.m_nFontSize / 10)}) * factor
            : plat::PointFontCharHeight(size * factor);
    // The default height has to be filled in before the limit is tested and the division made, or
    // a height of 0 would be reported as 0 pixels.
    if (large == 0) large = plat::kDefaultCharHeight;
    if (large > plat::kMaxCharHeight) return "TYPE III would draw it from a font too large to be made";
    // Dividing by the factor undoes the enlargement. The division drops the remainder, hence
    // "about": a font 100 high with a factor of 8 is reported as 12.
    return "TYPE III draws it about " + std::to_string(large / factor) + " pixels high";
  }
  const std::int64_t height = plat::PointFontCharHeight(size);
  if (height == 0)
    return "the text is drawn at the platform's default height of " + std::to_string(plat::kDefaultCharHeight) +
           " pixels";
  if (height > plat::kMaxCharHeight)
    return "the text is drawn " + std::to_string(plat::kMaxCharHeight) +
           " pixels high, the most the platform makes (" + Points(size) + " points would be " +
           std::to_string(height) + ")";
  return "the text is drawn at " + Points(std::abs(size)) + " points, " + std::to_string(height) +
         " pixels high";
}

std::string AntiTypeEffect(const COptionItem& r) {
  if (r.m_nTtfAntion == 0) return "unused while ttf-antion is 0";
  if (r.m_strFontFace == kStrokeFontFace) {
    if (r.m_nAntiType == kModePlain || r.m_nAntiType == kModeOff)
      return "the stroke font draws without anti-aliasing";
    return "the stroke font draws anti-aliased at " +
           std::to_string(CDisplaySettings::OversamplingFactor(r.m_nOverType)) + "x, as with any type";
  }
  return "the text is drawn plain, without anti-aliasing";
}

// Besides 1, the offered thresholds are the 72 multiples of 0x1000 up to 0x48000; 0 and 0x1800 are
// not among them.
bool IsOfferedThreshold(std::int32_t v) { return v == 1 || (v >= 0x1000 && v <= 0x48000 && v % 0x1000 == 0); }

}  // namespace

std::vector<std::string> UnusualValueWarnings(const COptionItem& r, WarnedKeys keys) {
  std::vector<std::string> out;
  auto warn = [&](const char* key, std::int64_t value, const std::string& offered,
                  const std::string& effect) {
    out.push_back(Setting(key, value) + " is not a value the dialog offers (" + offered + "): " + effect);
  };
  if (keys.size && (r.m_nFontSize < 60 || r.m_nFontSize > 720 || r.m_nFontSize % 10 != 0))
    warn("font-size", r.m_nFontSize, "60 to 720 in steps of 10", FontSizeEffect(r));
  if (keys.type && (r.m_nAntiType < 1 || r.m_nAntiType > 5))
    warn("anti-type", r.m_nAntiType, "1 to 5", AntiTypeEffect(r));
  if (!IsOfferedThreshold(r.m_nSikiiLevel))
    warn("sikii-level", r.m_nSikiiLevel, "1, or 0x1000 to 0x48000 in steps of 0x1000",
         "TYPE I and II test edges against it as it is");
  if (r.m_nRangeType < 0 || r.m_nRangeType > 2)
    warn("range-type", r.m_nRangeType, "0 to 2",
         "TYPE I and II change no pixel with it: their text stays plain");
  if (r.m_nGraLevel < 1)
    warn("gra-level", r.m_nGraLevel, "1 to 10",
         "TYPE I and II paint the pixels they smooth in the background colour");
  else if (r.m_nGraLevel > 10)
    warn("gra-level", r.m_nGraLevel, "1 to 10", "TYPE I and II blend as with 10, fully");
  if (r.m_nWinOptimize != 0 && r.m_nWinOptimize != 1)
    warn("win-optimize", r.m_nWinOptimize, "0 or 1", "taken as 1: the pixel work is done off screen");
  if (r.m_nOverType < 0 || r.m_nOverType > 5) {
    const int factor = CDisplaySettings::OversamplingFactor(r.m_nOverType);
    warn("over-type", r.m_nOverType, "0 to 5",
         "TYPE III and the stroke font sample at " + std::to_string(factor) + "x" +
             (factor == 1 ? ", that is without anti-aliasing" : ", the largest factor"));
  }
  if (keys.type && r.m_nTtfAntion != 0 && r.m_nTtfAntion != 1)
    warn("ttf-antion", r.m_nTtfAntion, "0 or 1", "taken as 1: the anti-aliasing is on");
  if (r.m_nLineLevel < 1 || r.m_nLineLevel > 32) {
    const std::int64_t divisor = 40 - std::int64_t{r.m_nLineLevel};
    const char* pen = divisor < 1    ? ", taken as 1: the widest pen"
                      : divisor > 39 ? ": a pen narrower than the dialog's narrowest"
                                     : ": a pen wider than the dialog's widest";
    warn("line-level", r.m_nLineLevel, "1 to 32",
         "the stroke font's pen divisor is 40 - " + std::to_string(r.m_nLineLevel) + " = " +
             std::to_string(divisor) + pen);
  }
  if (r.m_nHinting < 0 || r.m_nHinting > 4)
    warn("hinting", r.m_nHinting, "0 to 4", "taken as 0: each mode hints its own way");
  if (r.m_nGamma < plat::kMinGamma || r.m_nGamma > plat::kMaxGamma)
    warn("gamma", r.m_nGamma, "50 to 300",
         "taken as " + std::to_string(plat::ClampGamma(r.m_nGamma)) + ", the nearest the blend takes");
  if (r.m_nLcdOrder < 0 || r.m_nLcdOrder > 3)
    warn("lcd-order", r.m_nLcdOrder, "0 to 3", "taken as 0: RGB in rows");
  if (r.m_nLcdFilter < 0 || r.m_nLcdFilter > 3)
    warn("lcd-filter", r.m_nLcdFilter, "0 to 3", "taken as 0: FreeType's default filter");
  if (r.m_nStemDarkening != 0 && r.m_nStemDarkening != 1)
    warn("stem-darkening", r.m_nStemDarkening, "0 or 1", "taken as 1: stems are darkened");
  if (r.m_nLayout != 0 && r.m_nLayout != 1)
    warn("layout", r.m_nLayout, "0 or 1", "taken as 0: one advance per character");
  return out;
}
