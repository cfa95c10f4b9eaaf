#!/usr/bin/env python3
"""Writes a few valid vector index files, small enough to mutate quickly, into the folder given."""
import os
import struct
import sys

MAGIC = 0x50465649


def index_file(dimension, records):
    out = struct.pack('<5I', MAGIC, 1, dimension, len(records), 128)
    out += struct.pack('<%df' % (128 * dimension), *[((c * 7 + j) % 5) - 2.0 for c in range(128) for j in range(dimension)])
    for photo_id, cluster, values in records:
        out += struct.pack('<qii', photo_id, cluster, 0) + struct.pack('<%df' % dimension, *values)
    return out


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        'empty_dim4': index_file(4, []),
        'three_dim4': index_file(4, [(i, i * 40, [0.5, -0.5, 0.25, i]) for i in range(3)]),
        # More than one chunk of 1,000 records.
        'chunks_dim1': index_file(1, [(i, i % 128, [i / 1000.0]) for i in range(1200)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
