#!/usr/bin/env bash
# Writes the README's picture of the production, docs/production.jpg: the
# shots the ProductionShots app test writes at 640 x 360 (one in the middle of
# each scene, and the credits), at half size, four to a row, each labelled
# with its time and scene. Run the test first:
#   xvfb-run -a build/bin/app_tests --gtest_filter='ProductionShots.*'
#   tools/make_contact_sheet.sh [shots folder, default build/tests] [output]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shots=${1:-"$root/build/tests"}
output=${2:-"$root/docs/production.jpg"}
# time in the file name, the label under the picture
sheet=(
  "08 0:08 intro"
  "24 0:24 tunnel"
  "40 0:40 circuit"
  "56 0:56 console"
  "72 1:12 abstract"
  "92 1:32 reveal"
  "112 1:52 finale"
  "116 1:56 credits"
)
args=()
for row in "${sheet[@]}"; do
  read -r seconds label scene <<<"$row"
  file="$shots/tesmar-${seconds}s.png"
  [ -f "$file" ] || { echo "no shot $file: run the ProductionShots test first" >&2; exit 1; }
  args+=(-label "$label  $scene" "$file")
done
mkdir -p "$(dirname "$output")"
# /usr/bin: another "montage" earlier on the path need not be ImageMagick's.
# The labels in DejaVu Sans (fonts-dejavu-core, installed by scripts/setup):
# ImageMagick's default font is not installed on Debian.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
/usr/bin/montage "${args[@]}" -font "$font" -tile 4x -geometry 320x180+4+4 -background '#101010' -fill '#d0d0d0' \
  -pointsize 13 -quality 82 -strip "$output"
echo "$output"
