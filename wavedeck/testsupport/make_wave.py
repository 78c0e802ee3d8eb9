#!/usr/bin/env python3
"""Writes a 16-bit 44.1 kHz PCM wave file of BYTES data bytes and CHANNELS channels (default 2)
for the sox comparisons: the byte pattern AddPatternDocument (bench_recorder.cpp) fills the
recorder benchmarks' buffers with.
Usage: make_wave.py PATH BYTES [CHANNELS]"""
import struct
import sys

path, n = sys.argv[1], int(sys.argv[2])
channels = int(sys.argv[3]) if len(sys.argv) > 3 else 2
align = 2 * channels
with open(path, 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 36 + n) + b'WAVEfmt ' +
            struct.pack('<IHHIIHH', 16, 1, channels, 44100, 44100 * align, align, 16) +
            b'data' + struct.pack('<I', n))
    block = bytes((i * 7 + (i >> 9)) & 0xFF for i in range(1 << 20))
    for _ in range(n >> 20):
        f.write(block)
    f.write(block[:n & ((1 << 20) - 1)])
