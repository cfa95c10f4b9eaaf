#!/usr/bin/env python3
"""Fills in a model's exact size and SHA-256 in the model manifest from a downloaded copy.

Usage: tools/pin_model_manifest.py MODEL_FILE [--manifest PATH] [--name NAME]

Download the file from the manifest's address on a machine with internet access, check it with
`kavren-cli model check MODEL_FILE`, then run this script and commit the manifest. Once pinned,
Kavren refuses a download whose size or SHA-256 differs.
"""
import argparse
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_MANIFEST = os.path.join(HERE, "..", "assets", "models", "model_manifest.json")


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as model:
        for block in iter(lambda: model.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("model_file")
    parser.add_argument("--manifest", default=DEFAULT_MANIFEST)
    parser.add_argument("--name", help="the entry to pin (default: the first)")
    arguments = parser.parse_args()

    with open(arguments.manifest, encoding="utf-8") as source:
        manifest = json.load(source)
    entries = manifest.get("models", [])
    chosen = [e for e in entries if arguments.name in (None, e.get("name"))][:1]
    if not chosen:
        sys.exit(f"no model named {arguments.name!r} in {arguments.manifest}")
    entry = chosen[0]
    size = os.path.getsize(arguments.model_file)
    sha = sha256_of(arguments.model_file)
    if entry.get("sha256") and entry["sha256"] != sha:
        print(f"note: replacing the pinned SHA-256 {entry['sha256']}", file=sys.stderr)
    entry["size"] = size
    entry["approximateSize"] = size
    entry["sha256"] = sha
    with open(arguments.manifest, "w", encoding="utf-8") as target:
        json.dump(manifest, target, indent=2, ensure_ascii=False)
        target.write("\n")
    print(f"{entry['name']}: size {size}, sha256 {sha}")


if __name__ == "__main__":
    main()
