#include "strokefont/generator/generator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/cp932.h"
#include "platform/parallel_for.h"
#include "strokefont/generator/glyph_set_layout.h"
#include "strokefont/generator/thinning.h"
#include "strokefont/glyph_set.h"
#include "strokefont/stroke_font.h"

namespace {

constexpr int kCells = 94 * 94;
constexpr int kFirstRow = 0x21, kLastRow = 0x74;

// Cells run row by row from 0: 0x2121 gives 0, 0x2422 gives 3 x 94 + 1 = 283 and 0x7E7E gives
// 8835, the last of kCells. Codes must have passed CodesToMake, or the result may lie outside the
// table.
int CellOf(int code) { return ((code >> 8) - 0x21) * 94 + ((code & 0xFF) - 0x21); }

// JIS X 0208 to Shift_JIS: two rows share a lead byte.
unsigned JisToSjis(int code) {
  const unsigned row = static_cast<unsigned>(code) >> 8, cell = static_cast<unsigned>(code) & 0xFF;
  // Lead bytes jump from 0x9F at row 0x5E to 0xE0 at row 0x5F, over the single-byte katakana of
  // Shift_JIS. Code 0x2422 has the lead 0x12 + 0x70 = 0x82.
  const unsigned lead = ((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0);
  // Odd rows take the trail bytes from 0x40 and step over 0x7F: cell 0x5F gives 0x7E, cell 0x60
  // gives 0x80. Even rows start at 0x9F, so 0x2422 ends in 0xA0.
  const unsigned trail = (row & 1) ? cell + (cell >= 0x60 ? 0x20 : 0x1F) : cell + 0x7E;
  return lead << 8 | trail;
}

// Runs work(state, i) for i in [0, count) on up to `jobs` threads, each
// thread with a state of its own from makeState(), made when it takes its
// first index; false when a state could not be made.
template <typename MakeState, typename Work>
bool InParallel(int jobs, std::size_t count, MakeState makeState, Work work) {
  const std::size_t threads = static_cast<std::size_t>(std::max(1, jobs));
  std::vector<decltype(makeState())> states(threads);
  std::vector<char> made(threads, 0);
  std::atomic<bool> failed{false};
  plat::ParallelFor(count, threads, [&](std::size_t slot, std::size_t i) {
    if (!made[slot]) {
      made[slot] = 1;
      states[slot] = makeState();
      if (!states[slot]) failed = true;
    }
    if (states[slot] && !failed) work(*states[slot], i);
  });
  return !failed;
}

// A rasterizer per thread, opened on first use.
class CRasterizerPool {
 public:
  CRasterizerPool(const FontSource& font, int em, int margin)
      : font_(font), em_(em), margin_(margin) {}
  // Null (with the first error kept) when the font cannot be opened.
  std::unique_ptr<CGlyphRasterizer> Open() {
    std::string error;
    auto r = CGlyphRasterizer::Open(font_, em_, margin_, &error);
    if (!r) {
      std::lock_guard lock(mutex_);
      if (error_.empty()) error_ = error;
    }
    return r;
  }
  std::string Error() {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  FontSource font_;
  int em_, margin_;
  std::mutex mutex_;
  std::string error_;  // guarded by mutex_
};

}  // namespace

char32_t JisToUnicode(int code) {
  const unsigned sjis = JisToSjis(code);
  const char bytes[2] = {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFF)};
  std::size_t length = 0;
  const char32_t c = plat::cp932::Decode(bytes, 2, &length);
  return length == 2 ? c : plat::cp932::kInvalid;
}

std::vector<int> JisCharacterCodes() {
  std::vector<int> codes;
  for (int row = kFirstRow; row <= kLastRow; ++row)
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const int code = row << 8 | cell;
      if (JisToUnicode(code) != plat::cp932::kInvalid) codes.push_back(code);
    }
  return codes;
}

GlyphRules RulesFor(int renderSize, double tolerance) {
  GlyphRules rules;
  const double pixelsPerUnit = static_cast<double>(renderSize) / kGeneratedEm;
  // The pixel lengths below are set for 256 pixels per em and grow with the rendering: at 512, k
  // is 2 and the corner reach 16 pixels. The corner angle, the smoothing passes and joinReach,
  // which is in grid units, keep their defaults.
  const double k = renderSize / 256.0;
  rules.fit.tolerance = tolerance * pixelsPerUnit;
  rules.fit.cornerReach = 8 * k;
  rules.skeleton.spurSlack = 2 * k;
  rules.skeleton.cornerTipRadius = 2.5 * k;
  // The engine's pen at its default divisor 20: em / 20 - 1 units wide.
  const int penUnits = kGeneratedEm / 20 - (kGeneratedEm % 20 != 0 ? 1 : 0);
  // Half the pen's width in pixels: an em of 128 units would give a pen of 6 - 1 = 5 units, and at
  // 256 pixels per em a radius of 5 pixels.
  rules.penRadius = penUnits * pixelsPerUnit / 2;
  rules.wide.penRadius = rules.penRadius;
  rules.endReach = 8 * k;
  return rules;
}

std::vector<StrokePath> TraceStrokes(const BilevelImage& image, const GlyphRules& rules,
                                     WideShapeCount* wide) {
  // Work on the ink's box with a border of paper: thinning takes time with
  // the area.
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.ink[image.Index(x, y)]) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // right is still -1 when no pixel had ink; *wide is then left as it was.
  if (right < 0) return {};
  constexpr int kBorder = 2;
  left -= kBorder;
  top -= kBorder;
  const BilevelImage source =
      image.Crop(left, top, right - left + 1 + 2 * kBorder, bottom - top + 1 + 2 * kBorder);

  const std::vector<int> distance = DistanceToPaper(source);
  CSkeletonGraph graph = CSkeletonGraph::Trace(ThinToSkeleton(source), distance);
  graph.Clean(rules.skeleton);
  std::vector<StrokePath> strokes = graph.Strokes(rules.skeleton);
  for (StrokePath& stroke : strokes)
    ExtendFreeEnds(stroke, source, distance, rules.penRadius, rules.endReach);
  WideShapeCount unused;
  DrawWideShapes(source, rules.wide, strokes, wide ? wide : &unused);
  // The steps above worked in pixels of the crop. Ink starting at column 50 puts left at 48, so an
  // x of 2.5 in the crop goes back to 50.5.
  const PointF offset{static_cast<double>(left), static_cast<double>(top)};
  for (StrokePath& stroke : strokes)
    for (PointF& p : stroke.points) p = p + offset;
  return strokes;
}

std::vector<std::uint8_t> MakeGlyph(const BilevelImage& source, const CGridMapping& mapping,
                                    const GlyphRules& rules, WideShapeCount* wide) {
  if (source.InkCount() == 0) return {};
  std::vector<std::vector<FitSegment>> fitted;
  std::vector<JoinedEnds> joined;
  for (const StrokePath& stroke : TraceStrokes(source, rules, wide)) {
    fitted.push_back(FitCentreLine(stroke.points, stroke.closed, rules.fit));
    // Dropped before joined grows, so that entry i of both lists means the same stroke. ToGrid
    // leaves out empty strokes alone, and JoinStrokeEnds pairs its output with joined by index.
    if (fitted.back().empty()) {
      fitted.pop_back();
      continue;
    }
    joined.push_back(stroke.closed ? JoinedEnds{} : JoinedEnds{!stroke.freeStart, !stroke.freeEnd});
  }
  std::vector<std::vector<GridSegment>> strokes = ToGrid(fitted, mapping);
  JoinStrokeEnds(strokes, joined, rules.joinReach);
  return EncodeGlyph(strokes);
}

namespace {

// The codes asked for, each once and in order; false with a reason for one
// outside the 94 x 94 grid.
bool CodesToMake(const GeneratorOptions& options, std::vector<int>* codes, std::string* error) {
  *codes = options.codes.empty() ? JisCharacterCodes() : options.codes;
  // Sorting lets unique drop the repeats, without which two threads could write the same cell. It
  // also puts the report's lists in code order and makes the error name the lowest bad code.
  std::sort(codes->begin(), codes->end());
  codes->erase(std::unique(codes->begin(), codes->end()), codes->end());
  for (int code : *codes) {
    const int row = code >> 8, cell = code & 0xFF;
    if (code < 0 || code > 0xFFFF || row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) {
      char name[16];
      std::snprintf(name, sizeof name, "0x%X", static_cast<unsigned>(code));
      *error = std::string(name) + " is not a JIS X 0208 code";
      return false;
    }
  }
  return true;
}

// Each code's glyph records by cell (empty: none), made on `jobs` threads;
// missing[i] is set when the font lacks codes[i], wide[i] counts the wide
// shapes of its glyph.
bool MakeGlyphs(const GeneratorOptions& options, const std::vector<int>& codes,
                std::vector<std::vector<std::uint8_t>>* glyphs, std::vector<std::uint8_t>* missing,
                std::vector<WideShapeCount>* wide, std::string* error) {
  const int margin = options.renderSize / 8;
  const GlyphRules rules = RulesFor(options.renderSize, options.tolerance);
  // Needs the same size and margin as the rasterizers: at 256 pixels the margin is 32, so pixel
  // column 32 lands on grid column 0.
  const CGridMapping mapping(options.renderSize, margin);
  CRasterizerPool sources(options.font, options.renderSize, margin);
  {
    auto probe = sources.Open();
    if (!probe) {
      *error = sources.Error();
      return false;
    }
    // A font without the hiragana letter a is refused before any thread starts.
    if (!probe->HasGlyph(U'\u3042')) {
      *error = "font '" + options.font.path + "' has no Japanese glyphs";
      return false;
    }
  }
  glyphs->assign(kCells, {});
  // Bytes rather than vector<bool>, whose packed bits threads could not set side by side without a
  // data race. The three tables get their full size here, so no thread makes them grow.
  missing->assign(codes.size(), 0);
  wide->assign(codes.size(), WideShapeCount{});
  const bool made = InParallel(
      std::max(1, options.jobs), codes.size(), [&] { return sources.Open(); },
      [&](CGlyphRasterizer& rasterizer, std::size_t i) {
        const char32_t c = JisToUnicode(codes[i]);
        if (c == plat::cp932::kInvalid || !rasterizer.HasGlyph(c)) {
          (*missing)[i] = 1;
          return;
        }
        (*glyphs)[static_cast<std::size_t>(CellOf(codes[i]))] =
            MakeGlyph(rasterizer.Render(c), mapping, rules, &(*wide)[i]);
      });
  if (!made) *error = sources.Error();
  return made;
}

// Each glyph of the set drawn by the engine against its source rendered at
// the same size, summed.
bool MeasureInk(const GeneratorOptions& options, const std::vector<int>& codes,
                const CGlyphSet& set, InkComparison* total, std::string* error) {
  const int margin = kMeasureCellPixels / 8;
  CRasterizerPool sources(options.font, kMeasureCellPixels, margin);
  std::vector<InkComparison> comparisons(codes.size());
  struct Measurer {
    std::unique_ptr<CGlyphRasterizer> source;
    CStrokeFont font;
  };
  const bool measured = InParallel(
      std::max(1, options.jobs), codes.size(),
      [&]() -> std::unique_ptr<Measurer> {
        auto m = std::make_unique<Measurer>();
        m->source = sources.Open();
        if (!m->source) return nullptr;
        m->font.Attach(set);
        return m;
      },
      [&](Measurer& m, std::size_t i) {
        // A code whose glyph cannot be selected leaves its comparison at zero, which adds nothing
        // to the sum.
        if (!m.font.SelectGlyph(codes[i])) return;
        comparisons[i] = CompareInk(m.source->Render(JisToUnicode(codes[i])),
                                    DrawWithEngine(m.font, codes[i], margin));
      });
  if (!measured) {
    *error = sources.Error();
    return false;
  }
  for (const InkComparison& c : comparisons) total->Add(c);
  return true;
}

}  // namespace

bool GenerateGlyphSet(const GeneratorOptions& options, std::vector<std::uint8_t>* file,
                      GeneratorReport* report, std::string* error) {
  const auto started = std::chrono::steady_clock::now();
  *report = GeneratorReport{};
  std::vector<int> codes;
  if (!CodesToMake(options, &codes, error)) return false;
  std::vector<std::vector<std::uint8_t>> glyphs;
  std::vector<std::uint8_t> missing;
  std::vector<WideShapeCount> wide;
  if (!MakeGlyphs(options, codes, &glyphs, &missing, &wide, error)) return false;
  report->characters = static_cast<int>(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Tested first because a missing character's cell is empty too and would count as blank. Each
    // code falls in one case, so missing, blank and glyphs add up to characters.
    if (missing[i]) {
      ++report->missing;
      report->missingCodes.push_back(codes[i]);
    } else if (glyphs[static_cast<std::size_t>(CellOf(codes[i]))].empty()) {
      ++report->blank;
    } else {
      ++report->glyphs;
      const WideShapeCount& w = wide[i];
      report->figures += w.figures;
      report->bars += w.bars;
      report->joins += w.joins;
      // An unshaped wide shape outweighs the others: a glyph with one figure and one unshaped
      // shape is listed as needing a fill, not under curves.
      if (w.unshaped > 0)
        report->needFillCodes.push_back(codes[i]);
      else if (w.figures + w.bars > 0)
        report->curveCodes.push_back(codes[i]);
      else
        ++report->centreLinesOnly;
    }
  }

  GlyphSetTables tables;
  if (!LayOutGlyphSet(glyphs, &tables, error)) return false;
  std::vector<std::uint8_t> bytes =
      CGlyphSet::Serialize(kGeneratedEm, tables.codeIndex, tables.bankTable, tables.strokeData);
  std::string why;
  const std::unique_ptr<CGlyphSet> set = CGlyphSet::FromBytes(bytes, &why);
  if (!set) {
    *error = "the generated set does not load: " + why;
    return false;
  }
  report->strokeDataSize = tables.strokeData.size();
  report->fileSize = bytes.size();
  if (options.measure && !MeasureInk(options, codes, *set, &report->ink, error)) return false;

  *file = std::move(bytes);
  report->seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return true;
}
