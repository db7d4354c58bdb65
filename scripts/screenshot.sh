#!/usr/bin/env bash
# Builds the tool and photographs its window on a virtual X screen into docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/lib/install-deps.sh xvfb xauth imagemagick
cmake --preset default
cmake --build --preset default -j2 --target shatterwick

shot=$(mktemp --suffix=.png)
xvfb-run -a -s "-screen 0 800x400x24" bash -c '
    build/default/src/shatterwick > /dev/null &
    app=$!
    sleep 2
    import -window root "$0"
    kill $app' "$shot"
# Without a window manager the window stands at the top left corner, without a frame.
convert "$shot" -crop 650x220+0+0 +repage -strip docs/screenshot.png
rm -f "$shot"
echo "docs/screenshot.png"
