#!/usr/bin/env bash
# Makes docs/sheet.png, the contact sheet shown in the README: a short line
# of Japanese and Latin text in IPA Gothic under every mode at the default
# sizes, with each cell's score, from the real satin-render.
# Usage: scripts/sheet.sh   (builds satin-render and the glyph set first)
set -euo pipefail
cd "$(dirname "$0")/.."
TARGETS="satin-render satin_glyph_set" bash scripts/build.sh build
mkdir -p docs
./build/satin-render --sheet --fontface=IPAGothic --caption='いろは Satin' -o docs/sheet.png
ls -l docs/sheet.png
