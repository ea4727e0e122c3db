"""Reads 8-bit RGB/RGBA PNGs (what Chromium and the desktop's shots write) and compares two of them."""
import struct
import zlib


def read(path):
    """(width, height, rows of RGB tuples flattened into one bytes per row)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA, not interlaced")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 0xFF
        previous = line
        rgb = bytearray()
        for x in range(width):
            rgb += line[x * channels:x * channels + 3]
        rows.append(bytes(rgb))
    return width, height, rows


def compare(a_path, b_path, tolerance=48):
    """Share of pixels whose colour differs by more than `tolerance` in some channel, and the mean
    absolute difference per channel; raises when the sizes differ."""
    aw, ah, a = read(a_path)
    bw, bh, b = read(b_path)
    if (aw, ah) != (bw, bh):
        raise ValueError(f"sizes differ: {a_path} {aw}x{ah}, {b_path} {bw}x{bh}")
    differing, total = 0, 0
    for row_a, row_b in zip(a, b):
        for x in range(0, len(row_a), 3):
            d = max(abs(row_a[x] - row_b[x]), abs(row_a[x + 1] - row_b[x + 1]), abs(row_a[x + 2] - row_b[x + 2]))
            total += d
            if d > tolerance:
                differing += 1
    pixels = aw * ah
    return differing / pixels, total / pixels
