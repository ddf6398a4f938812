#!/usr/bin/env python3
"""Writes a kept input of the check fuzz target from a database's files:
    make_seed.py DB OUTPUT    (DB without extension; its eight files must exist)"""
import struct
import sys

extensions = [".mst", ".xrf", ".cnt", ".n01", ".l01", ".n02", ".l02", ".ifp"]
db, output = sys.argv[1], sys.argv[2]
parts = [open(db + e, "rb").read() for e in extensions]
if any(len(p) > 0xFFFF for p in parts):
    sys.exit("each file must hold at most 65535 bytes")
with open(output, "wb") as f:
    f.write(b"".join(struct.pack("<H", len(p)) for p in parts))
    f.write(b"".join(parts))
