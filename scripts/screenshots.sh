#!/usr/bin/env bash
# Takes the screenshots in docs/ from the real program: satin is started on
# a virtual X display with an option file, the main dialog is captured, the
# rendered text is double-clicked to open the WaterProof view, and that is
# captured too. Before the first capture the anti-alias mode is ticked with
# its key, as a user does, and the mouse rests on the text so that the
# magnified view shows its pixels. Once at scale 1, once with
# QT_SCALE_FACTOR=2; in Japanese (the C locale), and in English (en_US, the
# files ending in -en). Then docs/font-file.png: a Latin font (DejaVu Serif,
# copied out of the font folders) opened with --font-file. Then the
# comparison view, opened with its key, beside the main dialog
# (docs/compare.png, and docs/compare-en.png in English). Then the view as
# an instrument, at one size, 8 times magnified with the mouse on TYPE III
# 8x: as drawn (docs/compare-zoom.png), as heat maps against the ideal
# (docs/compare-heat.png) and with the ideal's outlines over the pixels
# (docs/compare-outline.png); each also in English (-en). Then, in English,
# FreeType's LCD text magnified beside its settings window (Ctrl+T), and
# the comparison view's sheet with FreeType's rows (docs/freetype-lcd.png,
# docs/compare-freetype.png). Then the windows enlarged
# (docs/satin-large.png, docs/waterproof-large.png).
# Usage: scripts/screenshots.sh [main] [english] [font-file] [compare] [instrument] [freetype] [large]
#   (all when
# none is named; builds satin first; needs Xvfb, xdotool and ImageMagick,
# which scripts/install-deps.sh installs)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" != --inner ]]; then
  bash scripts/install-deps.sh
  TARGETS=programs bash scripts/build.sh build
  mkdir -p docs
  exec xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" --inner "$@"
fi
shift
shots=("$@")
((${#shots[@]})) || shots=(main english font-file compare instrument freetype large)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The settings shown (an option file holds a one-line caption): Japanese
# and Latin text, TYPE III at 8x.
printf '%s\r\n' '<caption>="いろはにほへと Satin"' '<fontface>="IPAPGothic"' '<font-size>="240"' \
  '<anti-type>="3"' '<over-type>="2"' '<text-color>="0"' '<back-color>="16755373"' |
  iconv -f UTF-8 -t CP932 >"$work/option.dat"

# The display's size and place in the main dialog, in pixels at scale 1:
# satin-render's default size is the display's; the display lies at 5, 102
# in a 272 x 149 area of dialog units.
./build/satin-render -o "$work/display.ppm"
{ read -r _; read -r w h; } <"$work/display.ppm"
cx=$(( w * 5 / 272 + w / 2 ))
cy=$(( h * 102 / 149 + h / 2 ))
tx=$(( w * 5 / 272 + 60 ))   # on the first characters of the text
ty=$(( h * 102 / 149 + 20 ))

# The first window of satin's process $1 other than $2, once it shows;
# nothing when none comes within ten seconds.
other_window() {
  local found=""
  for _ in $(seq 50); do
    found=$(xdotool search --onlyvisible --pid "$1" | grep -vx "$2" | head -1 || true)
    [[ -n "$found" ]] && break
    sleep 0.2
  done
  echo "$found"
}

# satin in a locale, with the rest of its arguments. Started with & it is
# the background job itself (exec), so that $! is satin's process.
satin_in() {
  local locale=$1
  shift
  exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$locale" XDG_CONFIG_HOME="$work/config" ./build/satin "$@"
}

shoot() {  # scale suffix locale key-of-the-anti-alias-mode
  local scale=$1 suffix=$2 locale=$3 antialias=$4
  QT_SCALE_FACTOR=$scale satin_in "$locale" "$work/option.dat" &
  local pid=$!
  local main
  main=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
  sleep 1
  # The anti-alias mode's mnemonic ticks it: satin's own anti-aliasing on.
  xdotool windowfocus --sync "$main" key "$antialias"
  xdotool mousemove --window "$main" $(( tx * scale )) $(( ty * scale ))
  sleep 1
  import -window "$main" "docs/satin$suffix.png"
  xdotool mousemove --window "$main" $(( cx * scale )) $(( cy * scale )) sleep 0.3 click --repeat 2 --delay 80 1
  local proof
  proof=$(other_window "$pid" "$main")
  if [[ -z "$proof" ]]; then
    echo "the WaterProof view did not open" >&2
    kill "$pid"
    return 1
  fi
  sleep 1
  import -window "$proof" "docs/waterproof$suffix.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# A font file of the user's: a Latin font, its Japanese characters drawn by
# the platform's substitution.
font_file() {
  mkdir -p "$work/fonts"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf "$work/fonts/"
  printf '%s\r\n' '<caption>="Quick brown fox いろは"' '<font-size>="240"' '<anti-type>="3"' \
    '<over-type>="2"' '<text-color>="0"' '<back-color>="16755373"' |
    iconv -f UTF-8 -t CP932 >"$work/latin.dat"
  satin_in C.UTF-8 --font-file "$work/fonts/DejaVuSerif.ttf" "$work/latin.dat" &
  local pid=$!
  local main
  main=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
  sleep 1
  xdotool windowfocus --sync "$main" key alt+p
  xdotool mousemove --window "$main" "$tx" "$ty"
  sleep 1
  import -window "$main" docs/font-file.png
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# The comparison view with three sizes, beside the dialog: both windows cut
# from the screen together.
shoot_compare() {  # suffix locale key-of-the-anti-alias-mode
  local suffix=$1 locale=$2 antialias=$3
  satin_in "$locale" "$work/option.dat" &
  local pid=$!
  local main
  main=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
  sleep 1
  # The dialog at the screen's left: the view opens at its right.
  xdotool windowmove --sync "$main" 0 0
  xdotool windowfocus --sync "$main" key "$antialias"
  sleep 0.5  # the check box's key clicks it a moment later
  xdotool mousemove --window "$main" "$tx" "$ty"
  xdotool key ctrl+h
  local view
  view=$(other_window "$pid" "$main")
  if [[ -z "$view" ]]; then
    echo "the comparison view did not open" >&2
    kill "$pid"
    return 1
  fi
  sleep 1
  # Alt+S: the sizes box, in both languages.
  xdotool windowfocus --sync "$view" key alt+s ctrl+a type '9, 12, 16'
  xdotool key Return
  sleep 4  # drawn in the background
  # The two windows on a grey ground as large as their box on the screen.
  local geometry=() l=999999 t=999999 r=0 b=0 x y w h
  for win in "$main" "$view"; do
    eval "$(xdotool getwindowgeometry --shell "$win")"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
    geometry+=("$win $x $y")
    (( x < l )) && l=$x
    (( y < t )) && t=$y
    (( x + w > r )) && r=$((x + w))
    (( y + h > b )) && b=$((y + h))
    import -window "$win" "$work/window-$win.png"
  done
  local args=(-size "$((r - l))x$((b - t))" xc:'#d8d8d8')
  for g in "${geometry[@]}"; do
    read -r win x y <<<"$g"
    args+=("$work/window-$win.png" -geometry "+$((x - l))+$((y - t))" -composite)
  done
  convert "${args[@]}" "docs/compare$suffix.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# The windows given, cut from the screen together on a grey ground as
# large as their box: into $1.
composite_windows() {
  local out=$1
  shift
  local geometry=() l=999999 t=999999 r=0 b=0 x y w h
  for win in "$@"; do
    eval "$(xdotool getwindowgeometry --shell "$win")"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
    geometry+=("$win $x $y")
    (( x < l )) && l=$x
    (( y < t )) && t=$y
    (( x + w > r )) && r=$((x + w))
    (( y + h > b )) && b=$((y + h))
    import -window "$win" "$work/window-$win.png"
  done
  local args=(-size "$((r - l))x$((b - t))" xc:'#d8d8d8')
  for g in "${geometry[@]}"; do
    read -r win x y <<<"$g"
    args+=("$work/window-$win.png" -geometry "+$((x - l))+$((y - t))" -composite)
  done
  convert "${args[@]}" "$out"
}

# FreeType's LCD text, in English: the dialog with the magnified view on
# the text and the FreeType settings beside it, then the comparison view's
# sheet, whose FreeType rows follow TYPE III's.
shoot_freetype() {
  printf '%s\r\n' '<caption>="いろはにほへと Satin"' '<fontface>="IPAPGothic"' '<font-size>="240"' \
    '<anti-type>="5"' '<text-color>="0"' '<back-color>="16777215"' |
    iconv -f UTF-8 -t CP932 >"$work/freetype.dat"
  satin_in en_US.UTF-8 "$work/freetype.dat" &
  local pid=$!
  local main
  main=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
  sleep 1
  xdotool windowmove --sync "$main" 0 0
  xdotool windowfocus --sync "$main" key alt+a
  sleep 0.5
  xdotool mousemove --window "$main" $((tx + 40)) "$ty"
  sleep 0.5
  xdotool key ctrl+t
  local panel
  panel=$(other_window "$pid" "$main")
  if [[ -z "$panel" ]]; then
    echo "the FreeType settings did not open" >&2
    kill "$pid"
    return 1
  fi
  sleep 1
  composite_windows docs/freetype-lcd.png "$main" "$panel"
  xdotool key Escape
  sleep 0.5
  xdotool windowfocus --sync "$main" key ctrl+h
  local view
  view=$(other_window "$pid" "$main")
  if [[ -z "$view" ]]; then
    echo "the comparison view did not open" >&2
    kill "$pid"
    return 1
  fi
  sleep 1
  xdotool windowfocus --sync "$view" key alt+s ctrl+a type '9, 12, 16'
  xdotool key Return
  sleep 4
  import -window "$view" docs/compare-freetype.png
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}


# The windows enlarged: the main dialog to the whole screen, as a maximised
# window is (docs/satin-large.png), and the WaterProof view taller and
# wider, at its top and scrolled down to its 72-point line with End (side
# by side in docs/waterproof-large.png).
shoot_large() {
  satin_in C.UTF-8 "$work/option.dat" &
  local pid=$!
  local main
  main=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
  sleep 1
  xdotool windowmove --sync "$main" 0 0
  xdotool windowsize --sync "$main" 1600 1200
  xdotool windowfocus --sync "$main" key alt+p
  xdotool mousemove --window "$main" "$tx" "$ty"
  sleep 1
  import -window "$main" docs/satin-large.png
  xdotool mousemove --window "$main" "$cx" "$cy" sleep 0.3 click --repeat 2 --delay 80 1
  local proof
  proof=$(other_window "$pid" "$main")
  if [[ -z "$proof" ]]; then
    echo "the WaterProof view did not open" >&2
    kill "$pid"
    return 1
  fi
  xdotool windowmove --sync "$proof" 0 0
  xdotool windowsize --sync "$proof" 760 1000
  sleep 1
  import -window "$proof" "$work/proof-top.png"
  # A click gives the waterfall the keys; End scrolls to its last line.
  xdotool mousemove --window "$proof" 300 300 click 1 sleep 0.3 key End
  sleep 2
  import -window "$proof" "$work/proof-end.png"
  convert "$work/proof-top.png" "$work/proof-end.png" -background '#d8d8d8' -splice 16x0 +append \
    -chop 16x0 docs/waterproof-large.png
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}


# The comparison view at 12 points, magnified 8 times around TYPE III 8x
# (the sixth row), as drawn, as heat maps and with outlines.
shoot_instrument() {  # suffix locale key-of-the-anti-alias-mode key-of-the-picture-list
  local suffix=$1 locale=$2 antialias=$3 picture=$4
  satin_in "$locale" "$work/option.dat" &
  local pid=$!
  local main
  main=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
  sleep 1
  xdotool windowmove --sync "$main" 0 0
  xdotool windowfocus --sync "$main" key "$antialias"
  sleep 0.5
  xdotool key ctrl+h
  local view
  view=$(other_window "$pid" "$main")
  if [[ -z "$view" ]]; then
    echo "the comparison view did not open" >&2
    kill "$pid"
    return 1
  fi
  sleep 1
  xdotool windowfocus --sync "$view" key alt+s ctrl+a type '12'
  xdotool key Return
  sleep 3
  # The mouse on TYPE III 8x's first character (the sixth row): where
  # satin-render's sheet of the same settings puts that cell and its ink,
  # in the view's sheet, whose corner lies below the view's two rows of
  # controls. 8 times magnified around it: the strip shows that spot in
  # every mode.
  local lines score w h
  lines=$(./build/satin-render "$work/option.dat" --sheet --sizes 12 --score --format ppm -o "$work/sheet.ppm")
  { read -r _; read -r w h; } <"$work/sheet.ppm"
  score=$(grep '^mode=type3-8x ' <<<"$lines" | sed 's/.* box=\([0-9,]*\).*/\1/')
  IFS=, read -r bx by bw bh <<<"$score"
  local rows header=21 label=45
  rows=$(grep -c '^mode=' <<<"$lines")  # one size: a line a row
  local pitch=$(( (h - header) / rows ))
  local x=$(( 13 + bx + 2 )) y=$(( 89 + header + 5 * pitch + label + by + bh / 3 ))
  xdotool mousemove --window "$view" "$x" "$y"
  sleep 0.3
  xdotool mousemove --window "$view" "$((x + 1))" "$y"
  for _ in 1 2 3 4 5 6 7; do xdotool key ctrl+plus; done
  sleep 1
  import -window "$view" "docs/compare-zoom$suffix.png"
  xdotool key "$picture" Down
  sleep 1
  import -window "$view" "docs/compare-heat$suffix.png"
  xdotool key "$picture" Up alt+o
  sleep 1
  import -window "$view" "docs/compare-outline$suffix.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

for shot in "${shots[@]}"; do
  case $shot in
    main) shoot 1 "" C.UTF-8 alt+p && shoot 2 "@2x" C.UTF-8 alt+p ;;
    english) shoot 1 "-en" en_US.UTF-8 alt+a && shoot 2 "-en@2x" en_US.UTF-8 alt+a ;;
    font-file) font_file ;;
    compare) shoot_compare "" C.UTF-8 alt+p && shoot_compare "-en" en_US.UTF-8 alt+a ;;
    instrument) shoot_instrument "" C.UTF-8 alt+p alt+d && shoot_instrument "-en" en_US.UTF-8 alt+a alt+p ;;
    freetype) shoot_freetype ;;
    large) shoot_large ;;
    *) echo "no such screenshot: $shot" >&2; exit 2 ;;
  esac
done
ls -l docs/*.png
