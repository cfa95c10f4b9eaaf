#!/usr/bin/env python3
"""Writes the hostile image corpus (tools/make_hostile_images.py) into the folder given, one flat
file per corpus entry, as the starting inputs of the image fuzzer."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import make_hostile_images  # noqa: E402


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for path, data, _outcome, _detail in make_hostile_images.corpus():
        with open(os.path.join(folder, path.replace('/', '_')), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
