#!/usr/bin/env python3
"""Packs the product's mark into the Windows icon group: six PNG images (256, 64, 48, 32, 24
and 16 pixels, 32 bits per pixel) in one .ico file.

usage: make_icon.py RENDER_SVG logo.svg out.ico
  RENDER_SVG is the project's build/tools/render_svg, which draws the SVG at each size
  (run with QT_QPA_PLATFORM=offscreen where there is no display).
"""
import os
import struct
import subprocess
import sys
import tempfile

SIZES = (256, 64, 48, 32, 24, 16)


def main():
    render, svg, out = sys.argv[1:4]
    images = []
    with tempfile.TemporaryDirectory() as tmp:
        for size in SIZES:
            png = os.path.join(tmp, f"{size}.png")
            subprocess.run([render, svg, png, str(size)], check=True)
            with open(png, "rb") as f:
                images.append((size, f.read()))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        side = 0 if size == 256 else size  # 0 stands for 256 in an icon directory
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + blobs)


if __name__ == "__main__":
    main()
