#!/usr/bin/env bash
# Copies the real image files the tests take from installed Debian packages into the folder given.
# Each line of the table: package, file in the package, name of the copy.
set -euo pipefail
target="$1"
mkdir -p "$target"
go=/usr/share/go-1.19/src/image/testdata
xi=/usr/share/gocode/src/golang.org/x/image/testdata
exif=/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif
missing=0
while read -r package file name; do
    [ -z "$package" ] && continue
    if [ -r "$file" ]; then
        cp "$file" "$target/$name"
    else
        echo "package-images.sh: $file is missing: install $package" >&2
        missing=1
    fi
done <<TABLE
golang-github-rwcarlsen-goexif-dev $exif/samples/has-lens-info.jpg has-lens-info.jpg
golang-github-rwcarlsen-goexif-dev $exif/sample1.jpg exif-sample1.jpg
golang-1.19-src $go/video-001.jpeg video-001.jpeg
golang-1.19-src $go/video-001.cmyk.jpeg video-001.cmyk.jpeg
golang-1.19-src $go/video-001.progressive.truncated.jpeg video-001.progressive.truncated.jpeg
golang-1.19-src $go/video-001.png video-001.png
golang-1.19-src $go/video-001.gif video-001.gif
golang-golang-x-image-dev $xi/video-001.bmp video-001.bmp
golang-golang-x-image-dev $xi/video-001.tiff video-001.tiff
golang-golang-x-image-dev $xi/video-001-paletted.tiff video-001-paletted.tiff
golang-golang-x-image-dev $xi/video-001.lossy.webp video-001.lossy.webp
golang-golang-x-image-dev $xi/yellow_rose.lossy-with-alpha.webp yellow_rose.lossy-with-alpha.webp
TABLE
exit $missing
