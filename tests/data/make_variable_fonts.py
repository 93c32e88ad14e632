#!/usr/bin/python3
# Makes the variable test fonts from Inter's variable font (Debian's
# fonts-inter-variable, OFL 1.1): a subset of its Latin letters and digits
# with both its axes (wght 100-900, slnt -10-0) and its 18 named instances,
# and from that subset a font with more named instances than satin lists and
# one with more axes. Needs python3-fonttools.
#
#   /usr/bin/python3 tests/data/make_variable_fonts.py /usr/share/fonts/truetype/inter-vf/Inter.var.ttf tests/data
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._f_v_a_r import Axis, NamedInstance

source, folder = sys.argv[1], sys.argv[2]

options = subset.Options()
options.layout_features = []
options.name_IDs = ["*"]
options.name_languages = ["*"]
options.notdef_outline = True
options.drop_tables += ["DSIG", "GPOS", "GSUB", "GDEF"]
font = TTFont(source)
subsetter = subset.Subsetter(options)
subsetter.populate(text="ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-")
subsetter.subset(font)
font.save(f"{folder}/inter-variable-subset.ttf")

# More named instances than satin lists, and another font with more axes:
# the instances set Inter's weight; the added axes change nothing (no
# glyph varies along them), so the font draws as Inter at its default.
def derived():
    font = TTFont(f"{folder}/inter-variable-subset.ttf")
    return font, font["fvar"], font["name"]


many, fvar, name = derived()
fvar.instances = []
for k in range(300):
    instance = NamedInstance()
    instance.subfamilyNameID = name.addMultilingualName({"en": f"Style {k:03d}"}, mac=False)
    instance.coordinates = {"wght": 100.0 + (k % 9) * 100.0, "slnt": 0.0}
    fvar.instances.append(instance)
many.save(f"{folder}/many-instances.ttf")

axes, fvar, name = derived()
# FreeType takes a TrueType font as variable only with its gvar table,
# which must count the axes fvar has (FreeType 2.13 refuses the font
# otherwise): it is read here so that it is written again for every axis;
# the other tables that count the axes go.
for table in ("HVAR", "STAT", "avar", "MVAR"):
    if table in axes:
        del axes[table]
axes["gvar"].ensureDecompiled()
fvar.instances = fvar.instances[:1]
for k in range(298):
    axis = Axis()
    axis.axisTag = f"X{k:03d}"
    axis.minValue, axis.defaultValue, axis.maxValue = 0.0, 0.0, 100.0
    axis.axisNameID = name.addMultilingualName({"en": f"Extra {k}"}, mac=False)
    fvar.axes.append(axis)
fvar.instances[0].coordinates.update({a.axisTag: 0.0 for a in fvar.axes[2:]})
axes.save(f"{folder}/many-axes.ttf")
