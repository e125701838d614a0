#!/usr/bin/env bash
# Makes the README's pictures again from the programs in BUILD_DIR, into a scratch folder, and
# checks each: a PNG of the size of the pictures in docs/ (80 by 25 cells), whose last cell row
# is the status line's light grey. Exits 77 (skipped) where the picture tools are missing.
#
#   tests/screenshots_test.sh BUILD_DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: $0 BUILD_DIR}
readonly COLS=80 ROWS=25 BAR_COLOUR=AAAAAA

for tool in Xvfb xterm xwd convert xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/install-packages pictures installs the picture tools)"
    exit 77
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/selfdoc-screenshots-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp" "$scratch/pictures"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! TMPDIR=$scratch/tmp BUILD=$build "$root/scripts/screenshots" "$scratch/pictures"; then
  echo "FAIL: scripts/screenshots failed"
  exit 1
fi

# The script cleans up after itself: no temporary folder, no terminal or program still running.
[[ -z $(ls -A "$scratch/tmp") ]] || fail "scripts/screenshots left $(ls -A "$scratch/tmp") behind"
if pgrep -f "$scratch/tmp" >/dev/null; then
  fail "scripts/screenshots left processes running: $(pgrep -a -f "$scratch/tmp")"
fi

read -r width height < <(convert "$root/docs/screenshot-first-page.png" -format '%w %h\n' info:)
if ((width % COLS != 0 || height % ROWS != 0)); then
  fail "docs/screenshot-first-page.png is ${width}x${height}, not $COLS by $ROWS cells"
fi
cell_height=$((height / ROWS))

pictures=(screenshot-first-page.png screenshot-find-prompt.png screenshot-find-match.png
  screenshot-readme.png screenshot-readme-table.png)
# The Windows viewer's picture, where it can be made: its first page is the Linux viewer's, pixel
# for pixel.
if [[ -f $build/selfdoc-view-windows-x86_64.exe ]] && command -v wine >/dev/null; then
  pictures+=(screenshot-windows-wine.png)
  cmp -s "$scratch/pictures/screenshot-windows-wine.png" "$scratch/pictures/screenshot-first-page.png" ||
    fail "the Windows viewer under wine does not show the first page as the Linux viewer does"
fi

# The colour most of the status line's pixels have.
status_line_colour() {
  convert "$1" -crop "${width}x${cell_height}+0+$((height - cell_height))" +repage -depth 8 \
    -format %c histogram:info:- | sort -rn | sed -n '1s/.*#\([0-9A-F]\{6\}\).*/\1/p'
}

for name in "${pictures[@]}"; do
  picture=$scratch/pictures/$name
  if [[ ! -f $picture ]]; then
    fail "$name was not made"
    continue
  fi
  if [[ $(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
    fail "$name is not a PNG file"
    continue
  fi
  format=$(identify -format '%m %w %h' "$picture" 2>&1) || { fail "$name does not decode: $format"; continue; }
  [[ $format == "PNG $width $height" ]] || fail "$name: $format, expected PNG $width $height"
  colour=$(status_line_colour "$picture")
  [[ $colour == "$BAR_COLOUR" ]] || fail "$name: the status line is mostly #$colour, not #$BAR_COLOUR"
done

((failures == 0)) || exit 1
echo "PASS: ${pictures[*]}"
