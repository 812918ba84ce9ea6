"""Writes a picture (a real photo, given) in several formats with an embedded ICC profile, and what
LittleCMS makes of each: the colours in sRGB, relative colorimetric with black point compensation (as
colour-managed PDF readers show them), next to the picture taken as plain sRGB (what a reader shows
when the profile is lost).

    profiled_images.py PHOTO RGB_PROFILE CMYK_PROFILE OUT_DIR
Writes OUT_DIR/NAME, OUT_DIR/NAME.managed.ppm and OUT_DIR/NAME.plain.ppm for each NAME."""
import io
import sys

from PIL import Image, ImageCms

photo, rgb_path, cmyk_path, out = sys.argv[1:5]
picture = Image.open(photo).convert("RGB")
rgb = open(rgb_path, "rb").read()
cmyk = open(cmyk_path, "rb").read()
srgb = ImageCms.createProfile("sRGB")
BPC = 0x2000  # cmsFLAGS_BLACKPOINTCOMPENSATION

cmyk_picture = ImageCms.applyTransform(
    picture, ImageCms.buildTransform(srgb, ImageCms.ImageCmsProfile(io.BytesIO(cmyk)), "RGB", "CMYK",
                                     renderingIntent=1))
files = {
    "rgb.jpg": (picture, dict(quality=95, icc_profile=rgb)),
    "rgb.png": (picture, dict(icc_profile=rgb)),
    "rgb-palette.png": (picture.quantize(64), dict(icc_profile=rgb)),
    "rgb.tif": (picture, dict(icc_profile=rgb, compression="tiff_lzw")),
    "rgb.webp": (picture, dict(quality=95, icc_profile=rgb)),
    "cmyk.jpg": (cmyk_picture, dict(quality=95, icc_profile=cmyk)),
    "cmyk.tif": (cmyk_picture, dict(icc_profile=cmyk, compression="tiff_lzw")),
    # LittleCMS's own sRGB profile is of version 4, which PDF/A-1 does not take.
    "rgb-v4.jpg": (picture, dict(quality=95, icc_profile=ImageCms.ImageCmsProfile(srgb).tobytes())),
}
for name, (image, options) in files.items():
    image.save(f"{out}/{name}", **options)
    saved = Image.open(f"{out}/{name}")
    mode = "CMYK" if saved.mode == "CMYK" else "RGB"
    pixels = saved if saved.mode == mode else saved.convert(mode)
    profile = ImageCms.ImageCmsProfile(io.BytesIO(saved.info["icc_profile"]))
    managed = ImageCms.applyTransform(
        pixels, ImageCms.buildTransform(profile, srgb, mode, "RGB", renderingIntent=1, flags=BPC))
    managed.save(f"{out}/{name}.managed.ppm")
    saved.convert("RGB").save(f"{out}/{name}.plain.ppm")
