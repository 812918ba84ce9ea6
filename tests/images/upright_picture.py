"""Writes the picture of an image file as PIL shows it: turned upright by its EXIF orientation, the
first frame or page, transparent pixels flattened onto white, as an 8-bit RGB PPM."""
import sys

from PIL import Image, ImageOps

source, target = sys.argv[1], sys.argv[2]
image = ImageOps.exif_transpose(Image.open(source))
if image.mode in ("P", "PA", "LA", "La", "RGBa") or "transparency" in image.info:
    image = image.convert("RGBA")
if image.mode == "RGBA":
    white = Image.new("RGBA", image.size, (255, 255, 255, 255))
    image = Image.alpha_composite(white, image)
image.convert("RGB").save(target, format="PPM")
