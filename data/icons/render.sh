#!/usr/bin/env bash
# Renders the hicolor PNG icons from zelvar.svg (needs rsvg-convert, from librsvg2-bin). The PNGs
# are committed, so a build never runs this; run it again after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" zelvar.svg -o "hicolor/${size}x${size}/apps/zelvar.png"
done
