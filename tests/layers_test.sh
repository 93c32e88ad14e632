#!/usr/bin/env bash
# The folders include each other in one direction only, lowest first:
#   res <- platform <- strokefont <- render, strokefont/generator
#       <- settings <- controls <- waterproof <- app, cli
# A file may include its own folder and the folders below it. satin-render
# and satin-strokegen (cli/) are built on the core: they include no widget
# (app/, controls/, the WaterProof dialog and view widget), and neither
# they nor the core include a Qt header.
# Usage: layers_test.sh SOURCE_DIR
set -uo pipefail
cd "${1:-.}" || exit 1

rank() {
  case $1 in
    res) echo 0 ;;
    platform) echo 1 ;;
    strokefont) echo 2 ;;
    render | strokefont/generator) echo 3 ;;
    settings) echo 4 ;;
    controls) echo 5 ;;
    waterproof) echo 6 ;;
    app | cli) echo 7 ;;
    *) echo -1 ;;
  esac
}

failed=0
complain() {
  echo "$1"
  failed=1
}

while IFS= read -r file; do
  folder=$(dirname "$file")
  mine=$(rank "$folder")
  ((mine >= 0)) || { complain "$file: a folder of no layer"; continue; }
  while IFS= read -r included; do
    dir=$(dirname "$included")
    [[ $dir == . || $dir == "$folder" ]] && continue
    theirs=$(rank "$dir")
    if ((theirs < 0)); then
      complain "$file includes $included, of no layer"
    elif ((theirs >= mine)); then
      complain "$file ($folder) includes $included ($dir): a layer may include only those below it"
    fi
    if [[ $folder == cli ]]; then
      case $included in
        app/* | controls/* | waterproof/zelk_demo_dlg.h | waterproof/wave_proof_widget.h)
          complain "$file includes $included: the command-line programs are built on the core" ;;
      esac
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find platform strokefont render settings controls waterproof app cli res -name '*.h' -o -name '*.cpp' | sort)

# The core and the programs on it include no Qt: every file of its folders,
# and the WaterProof renderer.
while IFS= read -r file; do
  if grep -q '^#include <Q' "$file"; then complain "$file is below the widgets and includes Qt"; fi
done < <(find platform strokefont render settings cli waterproof/wave_proof.h waterproof/wave_proof.cpp \
           -name '*.h' -o -name '*.cpp' | sort)

((failed == 0)) && echo "the folders include each other in one direction"
exit "$failed"
