#!/usr/bin/env bash
# Draws bitmap 131, the picture under the WaterProof dialog's waterfall, with
# ImageMagick: a grey metallic frame, a light title strip with the words
# "antialiasing" and "WaterProof IMAGE" and a push-pin between them, the
# panel the waterfall lies over (RGB 173, 170, 255 from (15, 35) to
# (325, 218)) and a darker band along the bottom. 336 x 254, 24 bits.
# Usage: res/make_waterproof131.sh [OUT.png]
set -euo pipefail
out=${1:-"$(dirname "$0")/waterproof131.png"}
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
oblique=/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf
convert -size 254x336 gradient:'#e4e4e8'-'#9a9aa2' -rotate 90 \
  \( -size 336x254 xc: -fx '0.5+0.035*sin(j*1.7)+0.02*sin(j*0.37)' \) \
  -compose overlay -composite \
  -stroke none \
  -fill '#fafafc' -draw 'rectangle 0,0 335,0' -draw 'rectangle 0,0 0,253' \
  -fill '#5a5a62' -draw 'rectangle 335,0 335,253' -draw 'rectangle 0,253 335,253' \
  -fill '#c8c8ce' -draw 'rectangle 1,1 334,1' -draw 'rectangle 1,1 1,252' \
  -fill '#7a7a82' -draw 'rectangle 334,1 334,252' -draw 'rectangle 1,252 334,252' \
  -fill '#8c8c94' -draw 'rectangle 7,5 328,5' -draw 'rectangle 7,5 7,29' \
  -fill '#ffffff' -draw 'rectangle 328,5 328,29' -draw 'rectangle 7,29 328,29' \
  -fill '#eef0f6' -draw 'rectangle 8,6 327,28' \
  -fill '#dfe3ee' -draw 'rectangle 8,20 327,28' \
  -font "$oblique" -pointsize 13 -fill '#3c4a78' -annotate +16+22 'antialiasing' \
  -font "$bold" -pointsize 13 -fill '#3c4a78' -annotate +186+22 'WaterProof IMAGE' \
  -stroke '#6a6a70' -strokewidth 1.5 -draw 'line 146,22 153,14' -stroke none \
  -fill '#a01818' -draw 'circle 156,11 160,11' \
  -fill '#e04848' -draw 'circle 155,10 157.5,10' \
  -fill '#ffd0d0' -draw 'point 154,9' \
  -fill '#5e5e66' -draw 'rectangle 13,33 326,33' -draw 'rectangle 13,33 13,219' \
  -fill '#7c7c84' -draw 'rectangle 14,34 326,34' -draw 'rectangle 14,34 14,219' \
  -fill '#f4f4f8' -draw 'rectangle 326,34 326,219' -draw 'rectangle 14,219 326,219' \
  -fill 'rgb(173,170,255)' -draw 'rectangle 15,35 325,218' \
  \( -size 24x330 gradient:'#7e7e86'-'#55555c' -rotate 90 \) -geometry +3+227 -compose over -composite \
  -fill '#a8a8b0' -draw 'rectangle 3,226 332,226' \
  -fill '#44444a' -draw 'rectangle 3,251 332,251' \
  -type TrueColor -define png:color-type=2 -strip "PNG24:$out"
