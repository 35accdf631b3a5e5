#!/usr/bin/env python3
"""How readable a HUD text is in a screenshot.

Takes a PNG screenshot (as `pawplay --headless --screenshot F:FILE.png`
writes them), a box around one text and the colour the text is drawn in, and
reports the contrast ratio between that colour and the pixels right around
its glyphs, as WCAG defines it: (L1 + 0.05) / (L2 + 0.05) of the relative
luminances.

Glyph pixels are the pixels in the box within a small distance of the text
colour, in shapes that do not run into the box's edge (so give the box a few
pixels of margin around the text). The surround is every pixel 2 or 3 pixels away from a glyph pixel
(the pixel next to a glyph is its anti-aliased edge, a blend of both, and is
left out). The ratio reported is the one that 95 % of the surround reaches,
so that a stray light pixel does not hide a dark outline, and a light cloud
behind part of a word still counts.

    tools/hud_contrast.py SHOT.png X Y W H RRGGBB [NAME]
    tools/hud_contrast.py --list FILE      # lines: SHOT.png X Y W H RRGGBB NAME...

Exit status 0 when every text reaches 4.5 : 1, 1 when one does not, 2 on bad
input.
"""

import struct
import sys
import zlib

TARGET = 4.5
GLYPH_DISTANCE = 60  # RGB distance within which a pixel counts as the text colour
RING = (2, 2)  # surround: this many pixels away from a glyph
QUANTILE = 0.05


def read_png(path):
    """8-bit RGB or RGBA, non-interlaced: what the game's screenshots are."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, width = 8, [], None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA non-interlaced PNGs")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if width is None:
        raise ValueError(f"{path}: no header")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        base = y * (stride + 1)
        filt, line = raw[base], bytearray(raw[base + 1 : base + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels : x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def luminance(rgb):
    def lin(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

    r, g, b = (lin(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    hi, lo = max(la, lb), min(la, lb)
    return (hi + 0.05) / (lo + 0.05)


def drop_edge_shapes(pixels, box):
    """Leaves out shapes of the text colour that run into the box's edge: a
    white pitch line or a cloud passing behind the text is not a glyph, and the
    box is drawn with a margin, so the glyphs themselves never touch it."""
    x0, y0, w, h = box
    left, seen, out = set(pixels), set(), set()
    for start in pixels:
        if start in seen:
            continue
        shape, stack, edge = [], [start], False
        seen.add(start)
        while stack:
            x, y = stack.pop()
            shape.append((x, y))
            edge = edge or x in (x0, x0 + w - 1) or y in (y0, y0 + h - 1)
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    q = (x + dx, y + dy)
                    if q in left and q not in seen:
                        seen.add(q)
                        stack.append(q)
        if not edge:
            out.update(shape)
    return out


def measure(image, box, colour):
    """(ratio, glyph pixel count, surround pixel count) for one text box."""
    width, height, rows = image
    x0, y0, w, h = box
    far = RING[1]
    glyph = set()
    for y in range(max(0, y0), min(height, y0 + h)):
        for x in range(max(0, x0), min(width, x0 + w)):
            p = rows[y][x]
            if sum((p[i] - colour[i]) ** 2 for i in range(3)) <= GLYPH_DISTANCE**2:
                glyph.add((x, y))
    glyph = drop_edge_shapes(glyph, box)
    if not glyph:
        return None, 0, 0
    # Chebyshev distance to the nearest glyph pixel, out to the ring's far edge.
    dist = {}
    for gx, gy in glyph:
        for dy in range(-far, far + 1):
            for dx in range(-far, far + 1):
                q = (gx + dx, gy + dy)
                if q in glyph or not (0 <= q[0] < width and 0 <= q[1] < height):
                    continue
                d = max(abs(dx), abs(dy))
                if d < dist.get(q, far + 1):
                    dist[q] = d
    ring = [rows[y][x] for (x, y), d in dist.items() if RING[0] <= d <= RING[1]]
    if not ring:
        return None, len(glyph), 0
    ratios = sorted(contrast(colour, p) for p in ring)
    return ratios[int(QUANTILE * len(ratios))], len(glyph), len(ring)


def parse_colour(text):
    text = text.lstrip("#")
    if len(text) != 6:
        raise ValueError(f"colour {text!r}: want RRGGBB")
    return tuple(int(text[i : i + 2], 16) for i in (0, 2, 4))


def main(argv):
    jobs = []
    try:
        if len(argv) == 2 and argv[0] == "--list":
            with open(argv[1]) as f:
                for line in f:
                    words = line.split()
                    if not words or words[0].startswith("#"):
                        continue
                    jobs.append(words)
        elif len(argv) >= 6:
            jobs.append(argv)
        else:
            print(__doc__.strip(), file=sys.stderr)
            return 2
        images, failed = {}, False
        print(f"{'text':40} {'ratio':>7}  glyph/surround px")
        for words in jobs:
            shot, box, colour = words[0], tuple(int(v) for v in words[1:5]), parse_colour(words[5])
            name = " ".join(words[6:]) or f"{shot} {box}"
            if shot not in images:
                images[shot] = read_png(shot)
            ratio, glyphs, ring = measure(images[shot], box, colour)
            if ratio is None:
                print(f"{name:40} {'-':>7}  no text of that colour in the box")
                failed = True
                continue
            mark = "" if ratio >= TARGET else "  < 4.5"
            failed = failed or ratio < TARGET
            print(f"{name:40} {ratio:6.2f}:1  {glyphs}/{ring}{mark}")
        return 1 if failed else 0
    except (OSError, ValueError) as e:
        print(f"hud_contrast: {e}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
