#!/usr/bin/env python3
"""Compresses a file as 'gzip -9n' does: the same bytes for the same file, every time.

    compress.py INPUT OUTPUT.gz
"""
import gzip
import os
import sys

if len(sys.argv) != 3:
    sys.exit("usage: compress.py INPUT OUTPUT.gz")
with open(sys.argv[1], "rb") as f:
    data = f.read()
os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
with open(sys.argv[2], "wb") as f:
    f.write(gzip.compress(data, compresslevel=9, mtime=0))
