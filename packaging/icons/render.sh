#!/usr/bin/env bash
# Renders the icon's PNG sizes and the Windows .ico from dictconv.svg
# (needs librsvg2-bin and imagemagick); the results are committed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 16 22 24 32 48 64 128 256; do rsvg-convert -w "$size" -h "$size" dictconv.svg -o "dictconv-$size.png"; done
convert dictconv-16.png dictconv-24.png dictconv-32.png dictconv-48.png dictconv-64.png dictconv-256.png dictconv.ico
