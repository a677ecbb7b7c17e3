#!/usr/bin/env bash
# Starts Lumivex Selvo under Xvfb on a generated folder of photos and saves PNG screenshots of the welcome screen,
# the grid, the single photo (also of a damaged file), the zoom (also at a corner of the picture), the inspector,
# the folder panel, Ask an AI: the sheet before a service is set up, the Settings window's AI tab with a key
# pasted and tested, the sheet's request form and its error row, and the hand-off sheet: its options and the report
# of a run. The AI service is never reached: the key lives in a keyring of the script's own, and every request goes
# to a proxy address where nothing answers.
# Usage: scripts/screenshots.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
self=$(realpath "$0")

if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x900x24" "$self" "$@"; fi
# A session bus of our own, for a keyring that is not the user's.
if [ -z "${SELVO_SCREENSHOT_BUS:-}" ]; then SELVO_SCREENSHOT_BUS=1 exec dbus-run-session -- "$self" "$@"; fi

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

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
printf screenshots | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
trap 'kill $keyring 2>/dev/null || true; rm -rf "$work"' EXIT
# Requests to an AI service go to a proxy address where nothing listens: they fail at once, on this computer.
export https_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9
unset no_proxy NO_PROXY all_proxy ALL_PROXY

launch() { # seconds to wait, launch arguments...
  local wait=$1
  shift
  "$binary" "$@" &
  app=$!
  sleep "$wait"
}
capture() { # name
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x900 -i "$DISPLAY" -frames:v 1 "$out/$1.png"
}
quit() {
  kill "$app"
  wait "$app" || true
}
keys() { # window title, keys...
  local title=$1 window
  shift
  for window in $(xdotool search --onlyvisible --pid "$app" --name .); do
    if [ "$(xdotool getwindowname "$window")" = "$title" ]; then
      xdotool windowfocus --sync "$window" key "$@"
      sleep 1
      return
    fi
  done
  echo "no window \"$title\"" >&2
  return 1
}
shot() { # name, seconds to wait, launch arguments...; KEYS: keys typed before the picture is taken
  local name=$1
  shift
  launch "$@"
  if [ -n "${KEYS:-}" ]; then
    xdotool search --onlyvisible --pid "$app" --name . windowfocus --sync key $KEYS
    sleep 1
  fi
  capture "$name"
  quit
}

shot welcome 2
shot grid 4 -LXOpenFolder "$work/Shoot" -LXSelect IMG_0001 -LXDemoRatings YES
shot single-photo 4 -LXOpenFolder "$work/Shoot" -LXMode loupe -LXSelect IMG_0004
shot damaged 4 -LXOpenFolder "$work/Shoot" -LXMode loupe -LXSelect IMG_0005_damaged
shot zoom 5 -LXOpenFolder "$work/Shoot" -LXSelect IMG_0002 -LXZoom 0.3,0.4
shot zoom-corner 5 -LXOpenFolder "$work/Shoot" -LXSelect IMG_0003 -LXZoom 0,0
KEYS=ctrl+o shot folder-panel 3 -LXOpenFolder "$work/Shoot"
ffmpeg -loglevel error -y -i "$out/grid.png" -vf crop=270:756:970:59 "$out/inspector.png"

# Ask an AI before any key is stored; its "Set Up in Settings…" opens the AI tab, where a key is pasted, then saved
# and tested with "Save and Test" (four Tabs on from the service picker).
launch 5 -LXOpenFolder "$work/Shoot" -LXShowAskAI YES
capture ask-ai-setup
keys "Ask an AI" space
keys Settings Tab Tab
xdotool type --delay 10 "sk-ant-screenshot-0000"
keys Settings Tab Tab Tab space
sleep 2
capture ai-settings
quit
# With the key stored: the request form, then the error row of a send that cannot reach the service.
launch 5 -LXOpenFolder "$work/Shoot" -LXShowAskAI YES -LXDemoRatings YES
capture ask-ai
keys "Ask an AI" Return
sleep 3
capture ask-ai-error
quit

# The hand-off sheet on a card of RAW files with JPEG twins (the RAW files small TIFF structures with camera tags,
# made by exiftool): its options with copying and moving rejects switched on and no destination chosen yet, then
# the report of a run that wrote the sidecars and the flags file and moved the rejects aside.
mkdir -p "$work/Card"
exiftool -q -o "$work/camera.exif" -Make=Nikon "-Model=NIKON Z 6" "-DateTimeOriginal=2024:05:18 16:42:07"
for photo in "$work"/Shoot/IMG_000[1-8].JPG; do
  name=$(basename "$photo" .JPG)
  cp "$photo" "$work/Card/$name.JPG"
  cp "$work/camera.exif" "$work/Card/$name.NEF"
done
launch 5 -LXOpenFolder "$work/Card" -LXShowHandoff YES -LXDemoRatings YES -HandoffCopy YES -HandoffMoveRejects YES
capture handoff-options
quit
# The card's catalog keeps the demonstration's ratings; without the launch key they are not given again after the
# folder is opened again.
launch 5 -LXOpenFolder "$work/Card" -LXShowHandoff YES -HandoffMoveRejects YES
keys "Hand Off" Return
sleep 2
capture handoff-report
quit
echo "Screenshots in $out"
