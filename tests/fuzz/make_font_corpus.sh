#!/usr/bin/env bash
# Remakes the seeds of the font fuzz targets (corpus/font_file/):
# DejaVu fonts (fonts-dejavu-core) cut down to a few glyphs with their
# hinting, as TrueType, OpenType with CFF outlines, a collection, WOFF and
# WOFF2, and one of them cut short. Their licence lets changed copies go
# with its notice: the fonts keep their copyright and trademark names, and
# font_corpus_licence.txt beside this script holds the permission notice. Needs fontTools and Brotli for
# Python (python3-fonttools, python3-brotli), installed here when missing.
# Usage: tests/fuzz/make_font_corpus.sh
set -euo pipefail
cd "$(dirname "$0")"
if ! /usr/bin/python3 -c 'import fontTools, brotli' 2>/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends python3-fonttools python3-brotli
fi
# Only the files made here are written again: seeds put in the folder by
# hand (fonts that found faults) stay.
out=corpus/font_file
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'EOF'
import io, sys
from fontTools import subset
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTCollection, TTFont

out = sys.argv[1]
dejavu = "/usr/share/fonts/truetype/dejavu/"

def cut(name, text):
    options = subset.Options()
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 7]  # the copyright and trademark notices stay
    options.name_languages = [0x409]
    options.layout_features = ["liga", "kern"]
    options.drop_tables += ["MATH", "FFTM"]
    options.notdef_outline = True
    font = TTFont(dejavu + name)
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    return font

def save(font, name, flavor=None):
    font.flavor = flavor
    font.save(f"{out}/{name}")

save(cut("DejaVuSans.ttf", "Agfi"), "sans-Agfi.ttf")
save(cut("DejaVuSerif.ttf", "Wv"), "serif-Wv.woff", "woff")
save(cut("DejaVuSansMono.ttf", "g0"), "mono-g0.woff2", "woff2")

# A collection of two faces.
collection = TTCollection()
collection.fonts = [cut("DejaVuSans-Bold.ttf", "Ag"), cut("DejaVuSerif-Italic.ttf", "Ag")]
collection.save(f"{out}/bold-italic-Ag.ttc")

# The same outlines as CFF charstrings: an OpenType font of its own making.
source = cut("DejaVuSans.ttf", "Ag")
glyphs = source.getGlyphOrder()
glyf, hmtx = source["glyf"], source["hmtx"]
charstrings = {}
for g in glyphs:
    pen = T2CharStringPen(hmtx[g][0], source.getGlyphSet())
    glyf[g].draw(pen, glyf)
    charstrings[g] = pen.getCharString()
builder = FontBuilder(source["head"].unitsPerEm, isTTF=False)
builder.setupGlyphOrder(glyphs)
builder.setupCharacterMap(source.getBestCmap())
builder.setupCFF("SatinCorpusCFF", {"FullName": "Satin Corpus CFF"}, charstrings, {})
builder.setupHorizontalMetrics({g: hmtx[g] for g in glyphs})
builder.setupHorizontalHeader(ascent=source["hhea"].ascent, descent=source["hhea"].descent)
builder.setupNameTable({"familyName": "Satin Corpus CFF", "styleName": "Regular",
                        "copyright": source["name"].getDebugName(0)})
builder.setupOS2()
builder.setupPost()
builder.save(f"{out}/cff-Ag.otf")

# Cut short: the table directory whole, the tables after it partly gone.
data = open(f"{out}/sans-Agfi.ttf", "rb").read()
open(f"{out}/sans-cut.ttf", "wb").write(data[: len(data) * 2 // 3])
EOF
{
  echo "The fonts in corpus/font_file/ are cut from the DejaVu fonts of Debian's"
  echo "fonts-dejavu-core, under this licence (from that package's copyright file):"
  echo
  sed -n '/^Files: \*/,/^Files: debian/p' /usr/share/doc/fonts-dejavu-core/copyright | sed '$d'
} >font_corpus_licence.txt
ls -l "$out"
