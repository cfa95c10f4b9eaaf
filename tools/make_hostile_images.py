#!/usr/bin/python3
"""Writes a corpus of broken, hostile and unusual image files into the folder given, the kind a
studio archive always holds: half-copied files, empty files, documents renamed to image names,
headers declaring enormous pictures with hardly any data behind them, and valid files from odd
cameras and editors.

    /usr/bin/python3 tools/make_hostile_images.py <folder>

Only the standard library is used; every format is written byte by byte, so the corpus is the
same on every machine. Next to the files, manifest.tsv lists one file a line with what a
careful reader must make of it:

    <path relative to the folder> TAB indexed    TAB <width>x<height>   a valid picture
    <path relative to the folder> TAB corrupt    TAB                    no picture can be read
    <path relative to the folder> TAB too_large  TAB <width>x<height>   declares too many pixels
    <path relative to the folder> TAB empty      TAB                    zero bytes
"""

import math
import os
import random
import struct
import sys
import zlib

WIDTH, HEIGHT = 72, 52  # not multiples of 8, so encoders must pad partial blocks
BOMB_SIDES = (30000, 65535)


def picture(width=WIDTH, height=HEIGHT, seed=0):
    """Rows of (r, g, b): a diagonal gradient with a disc and a bar, different for every seed."""
    cx, cy, radius = width * (0.3 + 0.1 * seed), height * 0.45, min(width, height) * 0.3
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            r = (x * 255 // max(1, width - 1) + 40 * seed) % 256
            g = y * 255 // max(1, height - 1)
            b = (128 + 60 * seed) % 256
            if (x - cx) ** 2 + (y - cy) ** 2 < radius ** 2:
                r, g, b = 250, 220 - 30 * seed % 200, 30
            if height * 0.75 < y < height * 0.85:
                r, g, b = 20, 20, 20
            row.append((r, g, b))
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------------------- JPEG

ZIGZAG = sorted(((x, y) for y in range(8) for x in range(8)),
                key=lambda p: (p[0] + p[1], p[1] if (p[0] + p[1]) % 2 else p[0]))
QUANT = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56,
         14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
         49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]  # row by row
COS = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1.0) for x in range(8)]
       for u in range(8)]
# Every symbol gets a code of one fixed length: 12 DC sizes in 4 bits, the 162 AC run/size pairs
# in 8. Neither uses the code of all ones, which JPEG forbids.
DC_SYMBOLS = list(range(12))
AC_SYMBOLS = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]
DC_LENGTH, AC_LENGTH = 4, 8


def segment(marker, payload):
    return struct.pack('>BBH', 0xFF, marker, len(payload) + 2) + payload


def huffman_table(table_class, symbols, length):
    counts = bytes(len(symbols) if n == length else 0 for n in range(1, 17))
    return segment(0xC4, bytes([table_class]) + counts + bytes(symbols))


def forward_dct(block):
    """8 x 8 samples (rows) to 64 quantised coefficients in zigzag order."""
    rows = [[sum(block[y][x] * COS[u][x] for x in range(8)) for u in range(8)] for y in range(8)]
    coefficients = [[0.25 * sum(rows[y][u] * COS[v][y] for y in range(8)) for u in range(8)] for v in range(8)]
    return [int(round(coefficients[v][u] / QUANT[v * 8 + u])) for u, v in ZIGZAG]


class BitWriter:
    """Entropy-coded bits, most significant first, with 0xFF bytes stuffed."""

    def __init__(self):
        self.out, self.accumulator, self.count = bytearray(), 0, 0

    def put(self, value, length):
        for i in reversed(range(length)):
            self.accumulator = (self.accumulator << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.accumulator)
                if self.accumulator == 0xFF:
                    self.out.append(0)
                self.accumulator, self.count = 0, 0

    def flush(self):
        while self.count:
            self.put(1, 1)
        return bytes(self.out)


def magnitude(value):
    size = abs(value).bit_length()
    return size, (value if value >= 0 else value + (1 << size) - 1)


def put_coefficient(bits, symbol_base, value, symbols, length):
    size, extra = magnitude(value)
    bits.put(symbols.index(symbol_base | size), length)
    bits.put(extra, size)


def put_ac(bits, coefficients, first, last):
    run = 0
    for k in range(first, last + 1):
        if coefficients[k] == 0:
            run += 1
            continue
        while run > 15:
            bits.put(AC_SYMBOLS.index(0xF0), AC_LENGTH)
            run -= 16
        put_coefficient(bits, run << 4, coefficients[k], AC_SYMBOLS, AC_LENGTH)
        run = 0
    if run:
        bits.put(AC_SYMBOLS.index(0x00), AC_LENGTH)


def planes_of(rows, kind):
    """Sample planes for the colour kind: 'ycc' (three), 'grey' (one) or 'cmyk' (four, inverted as
    Adobe writes them)."""
    if kind == 'grey':
        return [[[0.299 * r + 0.587 * g + 0.114 * b for r, g, b in row] for row in rows]]
    if kind == 'ycc':
        return [[[0.299 * r + 0.587 * g + 0.114 * b for r, g, b in row] for row in rows],
                [[128 - 0.168736 * r - 0.331264 * g + 0.5 * b for r, g, b in row] for row in rows],
                [[128 + 0.5 * r - 0.418688 * g - 0.081312 * b for r, g, b in row] for row in rows]]
    # Inverted CMYK: 255 - (255 - r) is r again, and a little black everywhere.
    return [[[pixel[i] for pixel in row] for row in rows] for i in range(3)] + [[[215] * len(row) for row in rows]]


def blocks_of(plane):
    """The plane's 8 x 8 blocks in row order, edges repeated into partial blocks."""
    height, width = len(plane), len(plane[0])
    result = []
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            block = [[plane[min(by + y, height - 1)][min(bx + x, width - 1)] - 128 for x in range(8)]
                     for y in range(8)]
            result.append(forward_dct(block))
    return result


def jpeg(rows, kind='ycc', progressive=False, restart_interval=0, extra_segments=b''):
    """A JPEG without chroma subsampling; progressive files send the DC values first and then two
    bands of AC values per component."""
    height, width = len(rows), len(rows[0])
    planes = [blocks_of(plane) for plane in planes_of(rows, kind)]
    out = b'\xFF\xD8'
    if kind != 'cmyk':
        out += segment(0xE0, b'JFIF\0\x01\x01\0\0\x01\0\x01\0\0')
    else:
        out += segment(0xEE, b'Adobe' + struct.pack('>HHHB', 100, 0, 0, 0))
    out += extra_segments
    out += segment(0xDB, b'\0' + bytes(QUANT[v * 8 + u] for u, v in ZIGZAG))
    components = b''.join(bytes([i + 1, 0x11, 0]) for i in range(len(planes)))
    out += segment(0xC2 if progressive else 0xC0,
                   struct.pack('>BHHB', 8, height, width, len(planes)) + components)
    out += huffman_table(0x00, DC_SYMBOLS, DC_LENGTH) + huffman_table(0x10, AC_SYMBOLS, AC_LENGTH)
    if restart_interval:
        out += segment(0xDD, struct.pack('>H', restart_interval))

    def scan(component_ids, first, last, code_block):
        header = bytes([len(component_ids)]) + b''.join(bytes([i + 1, 0x00]) for i in component_ids) + \
            bytes([first, last, 0])
        data = b''
        bits, predictions = BitWriter(), [0] * len(planes)
        for index in range(len(planes[0])):
            if restart_interval and index and index % restart_interval == 0:
                data += bits.flush() + bytes([0xFF, 0xD0 + (index // restart_interval - 1) % 8])
                bits, predictions = BitWriter(), [0] * len(planes)
            for c in component_ids:
                code_block(bits, planes[c][index], c, predictions)
        return segment(0xDA, header) + data + bits.flush()

    def dc(bits, coefficients, c, predictions):
        put_coefficient(bits, 0, coefficients[0] - predictions[c], DC_SYMBOLS, DC_LENGTH)
        predictions[c] = coefficients[0]

    everything = list(range(len(planes)))
    if not progressive:
        out += scan(everything, 0, 63, lambda bits, co, c, p: (dc(bits, co, c, p), put_ac(bits, co, 1, 63)))
    else:
        out += scan(everything, 0, 0, dc)
        for first, last in ((1, 5), (6, 63)):
            for c in everything:
                out += scan([c], first, last, lambda bits, co, _c, _p, f=first, l=last: put_ac(bits, co, f, l))
    return out + b'\xFF\xD9'


def exif_segment(tiff):
    return segment(0xE1, b'Exif\0\0' + tiff)


def ifd(entries, next_offset):
    """Little-endian IFD of (tag, type, count, value-or-offset) entries."""
    return struct.pack('<H', len(entries)) + b''.join(struct.pack('<HHII', *e) for e in entries) + \
        struct.pack('<I', next_offset)


def exif_with_orientation(orientation):
    return exif_segment(b'II*\0' + struct.pack('<I', 8) + ifd([(0x0112, 3, 1, orientation)], 0))


def with_segment(data, extra):
    """The JPEG with a segment added after its first application segment."""
    at = 4 + struct.unpack('>H', data[4:6])[0]
    return data[:at] + extra + data[at:]


def set_sof_size(data, width, height):
    at = data.index(b'\xFF\xC0') if b'\xFF\xC0' in data else data.index(b'\xFF\xC2')
    return data[:at + 5] + struct.pack('>HH', height, width) + data[at + 9:]


# ----------------------------------------------------------------------------------------- PNG

def chunk(kind, payload, bad_crc=False):
    crc = zlib.crc32(kind + payload) ^ (0xFFFFFFFF if bad_crc else 0)
    return struct.pack('>I', len(payload)) + kind + payload + struct.pack('>I', crc & 0xFFFFFFFF)


ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def png(rows, colour_type=2, depth=8, interlaced=False, palette=None, bad_crc=None, ancillary=b''):
    """colour_type 0 grey, 2 RGB, 3 palette (rows hold indices), 4 grey and alpha, 6 RGBA."""
    height, width = len(rows), len(rows[0])

    def sample_bytes(pixel):
        if colour_type == 3:
            return bytes([pixel])
        r, g, b = pixel
        grey = (r * 299 + g * 587 + b * 114) // 1000
        values = {0: [grey], 2: [r, g, b], 4: [grey, 255 - r], 6: [r, g, b, 200]}[colour_type]
        if depth == 16:
            return b''.join(struct.pack('>H', v * 257) for v in values)
        return bytes(values)

    passes = ADAM7 if interlaced else ((0, 0, 1, 1),)
    raw = b''
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            line = b''.join(sample_bytes(rows[y][x]) for x in range(x0, width, dx))
            if line:
                raw += b'\0' + line
    header = struct.pack('>IIBBBBB', width, height, depth, colour_type, 0, 0, 1 if interlaced else 0)
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header, bad_crc == b'IHDR')
    if palette:
        out += chunk(b'PLTE', b''.join(bytes(c) for c in palette))
    out += chunk(b'tEXt', b'Comment\0made for the hostile corpus', bad_crc == b'tEXt') + ancillary
    return out + chunk(b'IDAT', zlib.compress(raw, 9), bad_crc == b'IDAT') + chunk(b'IEND', b'')


def png_bomb(side):
    """An RGB header of side x side pixels and the first rows of zeros behind it."""
    header = struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + \
        chunk(b'IDAT', zlib.compress(bytes(64 * 1024), 9)) + chunk(b'IEND', b'')


# ---------------------------------------------------------------------------------------- TIFF

TIFF_IFD_SIZE = 2 + 10 * 12 + 4


def tiff_pixels(rows, samples, depth):
    out = bytearray()
    for row in rows:
        for r, g, b in row:
            values = [r, g, b] if samples == 3 else [(r * 299 + g * 587 + b * 114) // 1000]
            out += struct.pack('<%dH' % len(values), *(v * 257 for v in values)) if depth == 16 else bytes(values)
    return bytes(out)


def tiff(pages, samples=3, depth=8, loop=False, declared=None, strip_offset=None):
    """Uncompressed little-endian pages of pixel rows, each directory followed by its data. loop
    makes the last page point back at the first; declared replaces the stored size."""
    out = bytearray(b'II*\0' + struct.pack('<I', 8))
    for i, rows in enumerate(pages):
        data_offset = len(out) + TIFF_IFD_SIZE
        pixels = tiff_pixels(rows, samples, depth)
        bits = struct.pack('<3H', depth, depth, depth) if samples == 3 else b''
        data = pixels + bits + b'\0' * ((len(pixels) + len(bits)) % 2)
        next_offset = data_offset + len(data) if i + 1 < len(pages) else (8 if loop else 0)
        width, height = declared or (len(rows[0]), len(rows))
        entries = [(256, 4, 1, width), (257, 4, 1, height),
                   (258, 3, samples, data_offset + len(pixels) if samples == 3 else depth), (259, 3, 1, 1),
                   (262, 3, 1, 2 if samples == 3 else 1), (273, 4, 1, strip_offset or data_offset),
                   (277, 3, 1, samples), (278, 4, 1, height), (279, 4, 1, len(pixels)), (284, 3, 1, 1)]
        out += ifd(entries, next_offset) + data
    return bytes(out)


def tiff_one_bit_deflated(width, height):
    """Stripes of eight black and eight white pixels in one Deflate-compressed strip."""
    data = zlib.compress((bytes([0xFF, 0x00]) * ((width + 15) // 16))[:(width + 7) // 8] * height, 9)
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 1), (259, 3, 1, 8), (262, 3, 1, 1),
               (273, 4, 1, 8 + TIFF_IFD_SIZE), (277, 3, 1, 1), (278, 4, 1, height), (279, 4, 1, len(data)),
               (284, 3, 1, 1)]
    return b'II*\0' + struct.pack('<I', 8) + ifd(entries, 0) + data


# ---------------------------------------------------------------------------------------- WebP

class LsbBits:
    def __init__(self):
        self.value, self.count = 0, 0

    def put(self, value, length):
        self.value |= (value & ((1 << length) - 1)) << self.count
        self.count += length

    def bytes(self):
        return self.value.to_bytes((self.count + 7) // 8, 'little')


def two_colour_pattern(width, height, first, second, cell=6):
    return [[first if (x // cell + y // cell) % 2 == 0 else second for x in range(width)] for y in range(height)]


def vp8l(rows):
    """A lossless WebP bitstream of a picture with at most two values per channel, coded with the
    format's simple prefix codes: no transforms, no colour cache, one bit per varying channel."""
    height, width = len(rows), len(rows[0])
    bits = LsbBits()
    bits.put(0x2F, 8)
    bits.put(width - 1, 14)
    bits.put(height - 1, 14)
    bits.put(0, 1)  # no alpha
    bits.put(0, 3)  # version
    bits.put(0, 1)  # no transform
    bits.put(0, 1)  # no colour cache
    bits.put(0, 1)  # one set of prefix codes
    channels = [sorted({p[i] for row in rows for p in row}) for i in (1, 0, 2)]  # green, red, blue
    for symbols in channels + [[255], [0]]:  # then alpha and distance
        assert 1 <= len(symbols) <= 2
        bits.put(1, 1)  # simple code
        bits.put(len(symbols) - 1, 1)
        bits.put(1, 1)  # first symbol in eight bits
        for symbol in symbols:
            bits.put(symbol, 8)
    for row in rows:
        for r, g, b in row:
            for value, symbols in zip((g, r, b), channels):
                if len(symbols) == 2:
                    bits.put(symbols.index(value), 1)
    return bits.bytes()


def riff_chunk(kind, payload):
    return kind + struct.pack('<I', len(payload)) + payload + (b'\0' if len(payload) % 2 else b'')


def webp(chunks):
    body = b'WEBP' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def u24(value):
    return struct.pack('<I', value)[:3]


def vp8x(width, height, animated=False):
    return riff_chunk(b'VP8X', bytes([0x02 if animated else 0, 0, 0, 0]) + u24(width - 1) + u24(height - 1))


def animated_webp(frames, canvas=None):
    width, height = canvas or (len(frames[0][0]), len(frames[0]))
    chunks = [vp8x(width, height, animated=True), riff_chunk(b'ANIM', struct.pack('<IH', 0xFFFFFFFF, 0))]
    for rows in frames:
        frame = u24(0) + u24(0) + u24(len(rows[0]) - 1) + u24(len(rows) - 1) + u24(100) + b'\0'
        chunks.append(riff_chunk(b'ANMF', frame + riff_chunk(b'VP8L', vp8l(rows))))
    return webp(chunks)


# ----------------------------------------------------------------------------------------- BMP

def bmp(rows, depth, top_down=False, declared=None, palette_count=None):
    """An uncompressed bitmap of 1, 4, 8, 24 or 32 bits a pixel; palette depths store a grey level."""
    height, width = len(rows), len(rows[0])
    colours = 1 << depth if depth <= 8 else 0
    palette = b''.join(bytes([i * 255 // (colours - 1)] * 3 + [0]) for i in range(colours))
    stride = (width * depth + 31) // 32 * 4
    data = b''
    for row in (rows if top_down else reversed(rows)):
        if depth <= 8:
            levels = [((r * 299 + g * 587 + b * 114) // 1000) * (colours - 1) // 255 for r, g, b in row]
            value = 0
            for level in levels:
                value = (value << depth) | level
            value <<= stride * 8 - width * depth
            line = value.to_bytes(stride, 'big')
        else:
            line = b''.join(bytes([b, g, r] + ([255] if depth == 32 else [])) for r, g, b in row)
            line += bytes(stride - len(line))
        data += line
    declared_width, declared_height = declared or (width, height)
    offset = 14 + 40 + len(palette)
    info = struct.pack('<IiiHHIIiiII', 40, declared_width, -declared_height if top_down else declared_height, 1,
                       depth, 0, len(data), 2835, 2835,
                       colours if palette_count is None else palette_count, 0)
    return b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + info + palette + data


# -------------------------------------------------------------------------------------- corpus

TEXT = b'Shoot list for Saturday\n- family portraits, north lawn\n- ring close-ups\nCall Ana before 9.\n'
HTML = b'<!DOCTYPE html>\n<html><head><title>Gallery</title></head><body><img src="a.jpg"></body></html>\n'
PDF = b'%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [] ' \
      b'/Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n'
ZIP = b'PK\x03\x04\x14\x00\x06\x00\x08\x00' + bytes(20) + b'word/document.xml' + bytes(200)
GIF = b'GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x02\x00\x02\x00' \
      b'\x00\x02\x02\x84\x51\x00;'


def corpus():
    """(relative path, bytes, outcome, detail) for every file of the corpus."""
    files = []
    size = '%dx%d' % (WIDTH, HEIGHT)

    def add(path, data, outcome, detail=''):
        files.append((path, data, outcome, detail))

    rows = picture()
    baseline, progressive = jpeg(rows), jpeg(rows, progressive=True)
    for name, data in (('baseline', baseline), ('progressive', progressive)):
        add('jpeg/%s.jpg' % name, data, 'indexed', size)
        for percent in (0, 1, 10, 50, 90, 99):
            cut = data[:len(data) * percent // 100]
            add('truncated/%s_%02d_percent.jpg' % (name, percent), cut, 'corrupt' if cut else 'empty')

    add('jpeg/greyscale.jpg', jpeg(rows, 'grey'), 'indexed', size)
    add('jpeg/greyscale_progressive.jpg', jpeg(rows, 'grey', progressive=True), 'indexed', size)
    add('jpeg/cmyk.jpg', jpeg(rows, 'cmyk'), 'indexed', size)
    add('jpeg/cmyk_progressive.jpg', jpeg(rows, 'cmyk', progressive=True), 'indexed', size)
    add('jpeg/restart_markers.jpg', jpeg(picture(seed=1), restart_interval=5), 'indexed', size)
    add('jpeg/trailing_garbage.jpg', baseline + bytes(random.Random(1).getrandbits(8) for _ in range(500)),
        'indexed', size)
    add('jpeg/broken_icc_profile.jpg', with_segment(baseline, segment(0xE2, b'ICC_PROFILE\0\x01\x01' + bytes(300))),
        'indexed', size)
    for orientation in (0, 9, 255):
        add('exif/orientation_%d.jpg' % orientation, with_segment(baseline, exif_with_orientation(orientation)),
            'indexed', size)
    looping_chain = b'II*\0' + struct.pack('<I', 8) + ifd([(0x0112, 3, 1, 1)], 8)
    looping_sub_ifd = b'II*\0' + struct.pack('<I', 8) + ifd([(0x0112, 3, 1, 6), (0x8769, 4, 1, 8)], 0)
    past_end_first = b'II*\0' + struct.pack('<I', 0x7FFFFFF0)
    past_end_value = b'II*\0' + struct.pack('<I', 8) + ifd([(0x010F, 2, 100000, 0xFFFFFF00), (0x0112, 3, 1, 3)], 0)
    past_end_count = b'II*\0' + struct.pack('<I', 8) + struct.pack('<H', 0xFFFF) + bytes(12)
    # Orientation 6 in a block whose sub-directory points back at the first: the orientation is
    # still read and applied.
    add('exif/looping_ifd_chain.jpg', with_segment(baseline, exif_segment(looping_chain)), 'indexed', size)
    add('exif/looping_sub_ifd.jpg', with_segment(baseline, exif_segment(looping_sub_ifd)), 'indexed',
        '%dx%d' % (HEIGHT, WIDTH))
    add('exif/first_ifd_past_end.jpg', with_segment(baseline, exif_segment(past_end_first)), 'indexed', size)
    add('exif/value_past_end.jpg', with_segment(baseline, exif_segment(past_end_value)), 'indexed', size)
    add('exif/entry_count_past_end.jpg', with_segment(baseline, exif_segment(past_end_count)), 'indexed', size)
    add('jpeg/twelve_bit.jpg', baseline.replace(b'\xFF\xC0\x00\x11\x08', b'\xFF\xC0\x00\x11\x0C', 1), 'corrupt')
    add('jpeg/lossless.jpg', baseline.replace(b'\xFF\xC0', b'\xFF\xC3', 1), 'corrupt')
    add('jpeg/no_scan.jpg', baseline[:baseline.index(b'\xFF\xDA')] + b'\xFF\xD9', 'corrupt')

    grey_rows = [[(r * 299 + g * 587 + b * 114) // 1000 % 16 for r, g, b in row] for row in rows]
    palette = [(i * 16, 255 - i * 16, (i * 97) % 256) for i in range(16)]
    add('png/rgb.png', png(rows), 'indexed', size)
    add('png/rgb_16_bit.png', png(rows, depth=16), 'indexed', size)
    add('png/rgba_16_bit.png', png(rows, 6, depth=16), 'indexed', size)
    add('png/grey_16_bit.png', png(rows, 0, depth=16), 'indexed', size)
    add('png/grey_alpha.png', png(rows, 4), 'indexed', size)
    add('png/palette.png', png(grey_rows, 3, palette=palette), 'indexed', size)
    add('png/palette_transparent.png', png(grey_rows, 3, palette=palette, ancillary=chunk(b'tRNS', bytes([0, 128]))),
        'indexed', size)
    add('png/interlaced.png', png(rows, interlaced=True), 'indexed', size)
    add('png/interlaced_16_bit_rgba.png', png(rows, 6, depth=16, interlaced=True), 'indexed', size)
    add('png/interlaced_palette.png', png(grey_rows, 3, interlaced=True, palette=palette), 'indexed', size)
    add('png/bad_crc_in_data.png', png(rows, bad_crc=b'IDAT'), 'corrupt')
    add('png/bad_crc_in_header.png', png(rows, bad_crc=b'IHDR'), 'corrupt')
    add('png/bad_crc_in_comment.png', png(rows, bad_crc=b'tEXt'), 'indexed', size)
    whole_png = png(rows)
    add('png/cut_in_half.png', whole_png[:len(whole_png) // 2], 'corrupt')
    add('png/palette_index_out_of_range.png', png(grey_rows, 3, palette=palette[:4]), 'indexed', size)

    tiff_size = '%dx%d' % (WIDTH, HEIGHT)
    add('tiff/rgb.tif', tiff([rows]), 'indexed', tiff_size)
    add('tiff/grey.tif', tiff([rows], samples=1), 'indexed', tiff_size)
    add('tiff/rgb_16_bit.tiff', tiff([rows], depth=16), 'indexed', tiff_size)
    add('tiff/three_pages.tif', tiff([rows, picture(40, 30, 1), picture(20, 90, 2)]), 'indexed', tiff_size)
    add('tiff/looping_pages.tif', tiff([rows, picture(40, 30, 1)], loop=True), 'indexed', tiff_size)
    # A black and white strip ten million pixels long and one high, compressed: scaled for the
    # model, its long side is far beyond what a 32-bit size holds.
    add('tiff/ten_million_wide.tif', tiff_one_bit_deflated(10000000, 1), 'indexed', '10000000x1')
    whole_tiff = tiff([rows])
    add('tiff/cut_in_half.tif', whole_tiff[:len(whole_tiff) // 2], 'corrupt')
    add('tiff/strip_past_end.tif', tiff([rows], strip_offset=0x7FFFFFF0), 'corrupt')

    first, second = (200, 40, 90), (30, 180, 250)
    checks = two_colour_pattern(60, 44, first, second)
    still = webp([riff_chunk(b'VP8L', vp8l(checks))])
    moving = animated_webp([checks, two_colour_pattern(50, 40, second, first, 4), two_colour_pattern(60, 44, first, first)])
    add('webp/lossless.webp', still, 'indexed', '60x44')
    add('webp/animated.webp', moving, 'indexed', '60x44')
    add('webp/animated_cut_in_half.webp', moving[:len(moving) // 2], 'corrupt')
    add('webp/lossless_cut_in_half.webp', still[:len(still) // 2], 'corrupt')
    add('webp/riff_size_too_large.webp', b'RIFF' + struct.pack('<I', 0x7FFFFFF0) + still[8:], 'corrupt')

    for depth in (1, 4, 8, 24, 32):
        add('bmp/%d_bit.bmp' % depth, bmp(rows, depth), 'indexed', size)
    for depth in (8, 24, 32):
        add('bmp/%d_bit_top_down.bmp' % depth, bmp(rows, depth, top_down=True), 'indexed', size)
    whole_bmp = bmp(rows, 24)
    add('bmp/cut_at_three_quarters.bmp', whole_bmp[:len(whole_bmp) * 3 // 4], 'corrupt')
    add('bmp/palette_of_a_million_colours.bmp', bmp(rows, 8, palette_count=1000000), 'corrupt')

    # Within the decoder's limit as pictures, beyond it with what their decoders hold beside them:
    # every coefficient of a progressive JPEG, the canvas of an animation.
    add('bombs/progressive_16000.jpg', set_sof_size(progressive, 16000, 16000), 'too_large', '16000x16000')
    add('bombs/animated_webp_16000.webp', animated_webp([checks], canvas=(16000, 16000)), 'too_large', '16000x16000')
    for side in BOMB_SIDES:
        bomb = '%dx%d' % (side, side)
        add('bombs/jpeg_%d.jpg' % side, set_sof_size(baseline, side, side), 'too_large', bomb)
        add('bombs/progressive_%d.jpg' % side, set_sof_size(progressive, side, side), 'too_large', bomb)
        add('bombs/png_%d.png' % side, png_bomb(side), 'too_large', bomb)
        add('bombs/tiff_%d.tif' % side, tiff([rows], declared=(side, side)), 'too_large', bomb)
        add('bombs/bmp_%d.bmp' % side, bmp(rows, 24, declared=(side, side)), 'too_large', bomb)
        add('bombs/webp_%d.webp' % side, webp([vp8x(side, side), riff_chunk(b'VP8L', vp8l(checks))]),
            'too_large', bomb)
        add('bombs/animated_webp_%d.webp' % side, animated_webp([checks], canvas=(side, side)), 'too_large', bomb)

    noise = random.Random(21)
    documents = {'text': TEXT, 'html': HTML, 'pdf': PDF,
                 'random': bytes(noise.getrandbits(8) for _ in range(3000))}
    for kind, data in documents.items():
        for extension in ('jpg', 'png', 'webp', 'tif', 'bmp'):
            add('documents/%s.%s' % (kind, extension), data, 'corrupt')
    add('documents/word_document.jpeg', ZIP, 'corrupt')
    add('documents/gif.png', GIF, 'corrupt')
    add('documents/signature_only.jpg', b'\xFF\xD8\xFF', 'corrupt')
    add('documents/png_signature_only.png', b'\x89PNG\r\n\x1a\n', 'corrupt')

    for extension in ('jpg', 'jpeg', 'png', 'webp', 'tif', 'tiff', 'bmp'):
        add('empty/empty.%s' % extension, b'', 'empty')

    add('misnamed/jpeg_named.png', baseline, 'indexed', size)
    add('misnamed/png_named.jpg', whole_png, 'indexed', size)
    add('misnamed/webp_named.tif', still, 'indexed', '60x44')
    add('misnamed/bmp_named.webp', whole_bmp, 'indexed', size)
    add('misnamed/tiff_named.jpeg', whole_tiff, 'indexed', tiff_size)
    return files


def main(folder):
    lines = []
    for path, data, outcome, detail in corpus():
        target = os.path.join(folder, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'wb') as f:
            f.write(data)
        lines.append('%s\t%s\t%s\n' % (path, outcome, detail))
    with open(os.path.join(folder, 'manifest.tsv'), 'w') as f:
        f.writelines(lines)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: make_hostile_images.py <folder>')
    main(sys.argv[1])
