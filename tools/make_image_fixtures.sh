#!/usr/bin/env bash
# Writes the pictures under test/fixtures/images that pin the exact output of decoding, thumbnails,
# model tensors and crops: one synthetic photograph stored as JPEG in each chroma layout,
# progressive and greyscale, as PNG (true colour and palette) and as WebP; two small JPEGs of one
# size, one of them carrying a comment and a print density; and a JPEG large enough for its decode
# to take pooled memory. The files are committed; run this only to make them anew (which changes
# the digests the tests expect).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/test/fixtures/images"
convert=/usr/bin/convert-im6.q16 # ImageMagick 6 itself, whatever stands first on PATH
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Colour clouds with hard-edged shapes: chroma detail for the subsampling, edges for the crop.
"$convert" -seed 7 -size 333x249 plasma:tomato-steelblue \
  -fill gold -draw 'circle 90,80 90,130' -fill navy -draw 'rectangle 190,40 300,200' \
  -fill white -draw 'polygon 20,230 160,150 250,240' "$tmp/photo.png"

# Stripped of profiles and dates, so the same run writes the same bytes.
save() { "$convert" "$tmp/photo.png" -strip -define png:exclude-chunks=date,time "$@"; }
save -quality 92 -sampling-factor 1x1 "$out/photo_444.jpg"
save -quality 92 -sampling-factor 2x2 "$out/photo_420.jpg"
save -quality 92 -sampling-factor 2x1 "$out/photo_422.jpg"
save -quality 92 -sampling-factor 2x2 -interlace JPEG "$out/photo_progressive.jpg"
save -quality 92 -colorspace Gray "$out/photo_grey.jpg"
save -define png:color-type=2 "$out/photo.png"
save -colors 200 -define png:color-type=3 "$out/photo_palette.png"
save -quality 80 "$out/photo.webp"
save -resize 201x151! -quality 90 "$out/small.jpg"
save -resize 1280x960! -quality 85 "$out/large.jpg"
save -resize 201x151! -quality 90 -set comment 'Studio archive' -units PixelsPerInch -set density 300x300 "$out/small_annotated.jpg"
