#!/usr/bin/env bash
# End to end on a real X server: starts satin, types a text and a font size
# with real key events (xdotool) and checks from screenshots that the display
# shows the text and that the size took effect; copies the display with its
# context menu and checks that the X clipboard serves its pixels as a PNG
# image; then closes satin with the keyboard and checks that it ended
# cleanly and wrote no settings. Then, under an English locale, a size out of
# range: the message box has its English title (the translation is built
# into the program); and a font file that cannot be used is told in a
# message box before satin ends with status 2.
#
# Usage: satin_x11.sh PATH/TO/satin
# Needs DISPLAY (scripts/test.sh starts Xvfb when there is none), xdotool,
# xclip and ImageMagick; exits with 77 (skipped) when one of them is missing.
set -uo pipefail

satin=$1
if [[ -z "${DISPLAY:-}" ]]; then echo "no X display: skipped"; exit 77; fi
for tool in xdotool xclip import convert compare; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done

work=$(mktemp -d /tmp/satin-x11.XXXXXX)
pid=
finish() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  if [[ ${1:-1} == 0 ]]; then rm -rf "$work"; else echo "screenshots and log kept in $work"; fi
}
fail() {
  echo "FAIL: $*"
  finish 1
  exit 1
}

source "$(dirname "$0")/backtraces.sh"

# Waits until satin's window shows ($wid); $1 names the run in messages, $2
# is satin's log. When it does not come, every thread's backtrace first.
wait_window() {
  wid=
  for _ in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name '^Satin_demo$' 2>/dev/null | head -n 1)
    [[ -n $wid ]] && return 0
    kill -0 "$pid" 2>/dev/null || fail "satin ended at start-up$1: $(cat "$2")"
    sleep 0.1
  done
  echo "satin's window did not show within 30 seconds$1; satin (pid $pid) is still running:"
  print_backtraces "$pid"
  pkill -KILL -P "$pid" 2>/dev/null
  fail "no satin window$1"
}

back='rgb(173,170,255)'  # the display's default background

# The display's area in a screenshot: the largest patch of its background.
display_area() {
  convert "$1" -fill black +opaque "$back" -fill white -opaque "$back" \
    -define connected-components:verbose=true -connected-components 4 null: 2>/dev/null |
    awk '$NF == "srgb(255,255,255)" { print $4, $2 }' | sort -n -r | awk 'NR == 1 { print $2 }'
}

# The box of the text in the display ("WxH+X+Y"; 0x0 without text).
ink_box() {
  convert "$1" -crop "$area" +repage -fill white -opaque "$back" -format '%@' info: 2>/dev/null
}

shot() { import -window "$wid" "$work/$1.png" 2>/dev/null; }

# Waits until the text box of the display satisfies a test on its width and
# height (retried: the redraw may lag the keys), and prints "W H".
wait_ink() {
  local name=$1 test=$2 box w h
  for _ in $(seq 50); do
    shot "$name"
    box=$(ink_box "$work/$name.png")
    w=${box%%x*}
    h=${box#*x}
    h=${h%%+*}
    if [[ -n $w && -n $h ]] && eval "$test"; then
      echo "$w $h"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME=$work/config
# No desktop portal answers on a virtual display. Qt 6.8 asks one for the
# colour scheme at start and still holds the unanswered call when satin
# ends, which LeakSanitizer reports as satin's leak (Debian 13).
export QT_NO_XDG_DESKTOP_PORTAL=1
# The Japanese interface, whatever the caller's locale.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME"
"$satin" >"$work/satin.log" 2>&1 &
pid=$!
wait_window "" "$work/satin.log"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# Nothing in the display at first (no option.dat beside the program).
for _ in $(seq 50); do
  shot start
  area=$(display_area "$work/start.png")
  [[ -n $area ]] && break
  sleep 0.1
done
[[ -n $area ]] || fail "the display is not on the screen"
[[ $(ink_box "$work/start.png") == 0x0* ]] || fail "the display is not empty at start"

# A text and Enter: the display shows it at 20 points.
xdotool type --delay 20 "Satin"
xdotool key Return
read -r w20 h20 < <(wait_ink typed '(( w > 0 && h > 0 ))') || fail "the typed text did not reach the display"

# フォントサイズ(&L), a typed size and Enter: 15 points.
xdotool key alt+l ctrl+a
xdotool type --delay 20 "15"
xdotool key Return
read -r w15 h15 < <(wait_ink sized '(( h * 100 <= h20 * 90 && w * 100 <= w20 * 90 ))') ||
  fail "the typed size did not take effect (20 points: ${w20}x${h20})"
echo "text at 20 points: ${w20}x${h20}, at 15 points: ${w15}x${h15}"

# A right click on the display and コピー(&C): the clipboard holds the
# display's pixels as the screen shows them. The image's own background
# patch finds its place in the screenshot.
read -r aw ah ax ay < <(echo "$area" | tr 'x+' '  ')
xdotool mousemove --window "$wid" $((ax + aw / 2)) $((ay + ah / 2)) click 3
sleep 0.5
xdotool key c
copied=
for _ in $(seq 50); do
  if xclip -selection clipboard -t image/png -o >"$work/clip.png" 2>/dev/null &&
    [[ $(identify -format %m "$work/clip.png" 2>/dev/null) == PNG ]]; then
    copied=1
    break
  fi
  sleep 0.1
done
[[ -n $copied ]] || fail "no PNG image on the clipboard after コピー"
shot copied
read -r cw ch cx cy < <(display_area "$work/clip.png" | tr 'x+' '  ')
[[ -n ${cw:-} && $cw == "$aw" && $ch == "$ah" ]] ||
  fail "the copied image's background patch is ${cw:-?}x${ch:-?}, the display's ${aw}x${ah}"
read -r iw ih < <(identify -format '%w %h' "$work/clip.png")
convert "$work/copied.png" -crop "${iw}x${ih}+$((ax - cx))+$((ay - cy))" +repage "$work/shown.png"
differing=$(compare -metric AE "$work/clip.png" "$work/shown.png" null: 2>&1)
[[ $differing == 0 ]] || fail "the copied image differs from the screen in $differing pixels"
echo "copied ${iw}x${ih} pixels, as shown"

# フォント名(&F), then Escape: the window closes and satin ends cleanly.
xdotool key alt+f Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "satin did not end on Escape"
wait "$pid"
status=$?
pid=
[[ $status == 0 ]] || fail "satin ended with status $status: $(cat "$work/satin.log")"
written=$(find "$XDG_CONFIG_HOME" -type f)
[[ -z $written ]] || fail "satin wrote settings: $written"

# English: Si&ze, a size out of range and Enter: the message box has the
# English title, "Error" (in Japanese "Error Info").
LANG=en_US.UTF-8 "$satin" >"$work/satin-en.log" 2>&1 &
pid=$!
wait_window " in English" "$work/satin-en.log"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.5
xdotool key alt+z ctrl+a
xdotool type --delay 20 "99"
xdotool key Return
box=
for _ in $(seq 100); do
  box=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n 1)
  [[ -n $box ]] && break
  sleep 0.1
done
[[ -n $box ]] || fail "no message box titled Error in English: $(xdotool search --onlyvisible --pid "$pid" getwindowname %@ 2>&1)"
echo "in English: the message box is titled Error"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
sleep 0.3
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "satin did not end on Escape in English"
wait "$pid"
status=$?
pid=
[[ $status == 0 ]] || fail "satin ended with status $status in English: $(cat "$work/satin-en.log")"

# A font file that cannot be used, given by a launcher: besides the line on
# standard error, a message box tells the user, in the user's language;
# once it is answered satin ends with status 2 and no main window.
LANG=en_US.UTF-8 "$satin" --font-file "$work/missing.ttf" >"$work/satin-font.log" 2>&1 &
pid=$!
box=
for _ in $(seq 300); do
  box=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n 1)
  [[ -n $box ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $box ]] || fail "no message box for a font file that cannot be used: $(cat "$work/satin-font.log")"
[[ -z $(xdotool search --onlyvisible --name '^Satin_demo$' 2>/dev/null) ]] || fail "the main window opened for a bad font file"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "satin did not end once the font file's message was answered"
wait "$pid"
status=$?
pid=
[[ $status == 2 ]] || fail "satin ended with status $status for a bad font file"
grep -q "cannot use font file '$work/missing.ttf': there is no such file" "$work/satin-font.log" ||
  fail "no line on standard error for a bad font file: $(cat "$work/satin-font.log")"
echo "a bad font file: a message box, then status 2"

echo "PASS"
finish 0
