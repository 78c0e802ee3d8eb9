#!/usr/bin/env python3
"""Reference results of Reverse, Amplify, Inverse and DC Offset, computed sample by sample
from the effects' written formulas (not from the recorder's code).

usage: effect_reference.py IN.wav JOB...
  JOB = EFFECT,VALUE,FIRST,LAST,OUT.raw
  EFFECT  reverse | amplify (VALUE = ratio in percent) | inverse | dcoffset (VALUE = sample
          value for the file's bit depth)
  FIRST, LAST  the inclusive frame range; FIRST = -1 means the whole file
Each job writes the file's sample bytes after its effect to its OUT.raw.
"""
import struct
import sys
import wave


def widen(v):
    return (v - 128) * 256


def narrow(x):
    return ((x >> 8) + 128) & 0xFF


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def amplify(x, ratio):
    limit = 3276700 // ratio if ratio > 100 else 0
    if limit and x >= limit:
        return 32767
    if limit and x <= -limit:
        return -32768
    return trunc_div(x * ratio, 100)


def inverse(x):
    return 32767 if x == -32768 else -x


def dcoffset(x, offset):
    if offset >= 0:
        return 32767 if x >= 32767 - offset else x + offset
    return x + offset if x > -32768 - offset else -32768


def run_job(job, channels, width, frames, original):
    effect, value, first, last, dst = job.split(',')
    value, first, last = int(value), int(first), int(last)
    data = bytearray(original)
    if first < 0:
        first, last = 0, frames - 1
    align = channels * width
    lo, hi = first * align, (last + 1) * align
    part = data[lo:hi]
    if effect == 'reverse':
        rows = [part[i:i + align] for i in range(0, len(part), align)]
        part = b''.join(reversed(rows))
    else:
        if width == 2:
            samples = list(struct.unpack('<%dh' % (len(part) // 2), part))
        else:
            samples = [widen(v) for v in part]
        if effect == 'amplify':
            out = [amplify(x, value) for x in samples]
        elif effect == 'inverse':
            out = [inverse(x) for x in samples]
        elif effect == 'dcoffset':
            offset = value * 256 if width == 1 else value
            out = [dcoffset(x, offset) for x in samples]
        else:
            raise SystemExit('unknown effect ' + effect)
        if width == 2:
            part = struct.pack('<%dh' % len(out), *out)
        else:
            part = bytes(narrow(x) for x in out)
    data[lo:hi] = part
    with open(dst, 'wb') as f:
        f.write(bytes(data))


def main():
    src = sys.argv[1]
    with wave.open(src, 'rb') as w:
        channels, width, frames = w.getnchannels(), w.getsampwidth(), w.getnframes()
        original = w.readframes(frames)
    for job in sys.argv[2:]:
        run_job(job, channels, width, frames, original)


if __name__ == '__main__':
    main()
