"""Writes a picture (a real photo, given) stored in each EXIF orientation, in the formats that say the
orientation in their own way: a PNG eXIf chunk, a WebP EXIF chunk, the TIFF Orientation tag. Each file
shows the photo upright once turned by its orientation (PIL's ImageOps.exif_transpose).

    oriented_images.py PHOTO OUT_DIR
Writes OUT_DIR/oriented-N.png, .webp and .tif for N = 1 to 8."""
import sys

from PIL import Image

photo, out = sys.argv[1:3]
picture = Image.open(photo).convert("RGB")
# How the picture is stored so that orientation N shows it upright: the inverse of the turn N asks.
stored_as = {1: None, 2: Image.Transpose.FLIP_LEFT_RIGHT, 3: Image.Transpose.ROTATE_180,
             4: Image.Transpose.FLIP_TOP_BOTTOM, 5: Image.Transpose.TRANSPOSE,
             6: Image.Transpose.ROTATE_90, 7: Image.Transpose.TRANSVERSE, 8: Image.Transpose.ROTATE_270}
for orientation, turn in stored_as.items():
    stored = picture.transpose(turn) if turn is not None else picture
    exif = Image.Exif()
    exif[0x0112] = orientation
    stored.save(f"{out}/oriented-{orientation}.png", exif=exif.tobytes())
    stored.save(f"{out}/oriented-{orientation}.webp", exif=exif.tobytes(), lossless=True)
    stored.save(f"{out}/oriented-{orientation}.tif", tiffinfo={0x0112: orientation}, compression="tiff_lzw")
