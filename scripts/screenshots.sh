#!/usr/bin/env bash
# Starts Lumivex Selvo under Xvfb on a generated folder of photos and saves PNG screenshots of the welcome screen,
# the grid, the single photo (also of a damaged file), the zoom (also at a corner of the picture), the inspector
# and the folder panel for review. Usage: scripts/screenshots.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"; fi

out=$(realpath -m "${1:-build/screenshots}")
binary=${SELVO_BINARY:-build/release/src/LumivexSelvo/LumivexSelvo}
if [ ! -x "$binary" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELVO_TESTS=OFF -DSELVO_BENCHMARKS=OFF
  cmake --build build/release --target LumivexSelvo
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/home" "$work/Shoot"
# Twelve photos: a test pattern at different moments, two of them portrait.
ffmpeg -loglevel error -f lavfi -i testsrc2=size=3000x2000:rate=1 -frames:v 10 -q:v 3 "$work/Shoot/IMG_%04d.JPG"
ffmpeg -loglevel error -f lavfi -i testsrc=size=2000x3000:rate=1 -frames:v 2 -q:v 3 "$work/Shoot/IMG_%04d_P.JPG"
# The first one with a long lens name and a full exposure for the inspector; a damaged file beside the fifth.
exiftool -q -overwrite_original -Make=Canon "-Model=Canon EOS R6 Mark II" "-LensModel=RF24-105mm F4 L IS USM" \
  -ExposureTime=1/125 -FNumber=5.6 -ISO=200 -FocalLength=105 "-DateTimeOriginal=2024:05:18 16:42:07" \
  "$work/Shoot/IMG_0001.JPG"
head -c 5000 /dev/urandom >"$work/Shoot/IMG_0005_damaged.JPG"

shot() { # name, seconds to wait, launch arguments...; KEYS: keys typed before the picture is taken
  local name=$1 wait=$2
  shift 2
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    "$binary" "$@" &
  local app=$!
  sleep "$wait"
  if [ -n "${KEYS:-}" ]; then
    xdotool search --onlyvisible --pid "$app" --name . windowfocus --sync key $KEYS
    sleep 1
  fi
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x900 -i "$DISPLAY" -frames:v 1 "$out/$name.png"
  kill "$app"
  wait "$app" || true
}

shot welcome 2
shot grid 4 -LXOpenFolder "$work/Shoot" -LXSelect IMG_0001 -LXDemoRatings YES
shot single-photo 4 -LXOpenFolder "$work/Shoot" -LXMode loupe -LXSelect IMG_0004
shot damaged 4 -LXOpenFolder "$work/Shoot" -LXMode loupe -LXSelect IMG_0005_damaged
shot zoom 5 -LXOpenFolder "$work/Shoot" -LXSelect IMG_0002 -LXZoom 0.3,0.4
shot zoom-corner 5 -LXOpenFolder "$work/Shoot" -LXSelect IMG_0003 -LXZoom 0,0
KEYS=ctrl+o shot folder-panel 3 -LXOpenFolder "$work/Shoot"
ffmpeg -loglevel error -y -i "$out/grid.png" -vf crop=270:756:970:59 "$out/inspector.png"
echo "Screenshots in $out"
