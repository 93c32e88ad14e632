#!/usr/bin/env bash
# Draws the 256-pixel icon to match icon128_*.png with ImageMagick: a square
# with rounded corners (radius 30), a vertical gradient from RGB 61, 47, 122
# to 199, 184, 240 and a white serif "S" in the middle, at the place and
# size the 128-pixel icon has it, doubled (92 x 142 at 82, 70).
# Usage: res/make_icon256.sh [OUT.png]
set -euo pipefail
out=${1:-"$(dirname "$0")/icon128_256.png"}
serif=/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
convert \
  \( -size 256x256 gradient:'rgb(61,47,122)'-'rgb(199,184,240)' \
     \( -size 256x256 xc:none -fill white -draw 'roundrectangle 0,0 255,255 30,30' \) \
     -compose copy-opacity -composite \) \
  \( -size 600x600 xc:none -font "$serif" -pointsize 400 -fill white -gravity center \
     -annotate +0+0 S -trim +repage -resize '92x142!' \) \
  -gravity northwest -geometry +82+70 -compose over -composite \
  -define png:color-type=6 "$out"
