#!/usr/bin/env python3
"""A Microsoft ADPCM wave writer of its own, for comparing files byte for byte.

usage: adpcm_reference.py IN.wav OUT.wav

IN.wav is 8- or 16-bit PCM, mono or stereo. OUT.wav gets "fmt " (50 bytes), "fact" and "data"
as the recorder writes them: blocks of 256 x channels bytes (times rate // 11000 above
11025 Hz), every standard predictor tried per block and channel, the least error kept.
"""
import struct
import sys
import wave

PAIRS = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]
ADAPT = [230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230]


def header(channels, rate):
    align = 256 * channels
    if rate > 11025:
        align *= rate // 11000
    per_block = ((align - 7 * channels) * 8) // (4 * channels) + 2
    a = (rate * 4 * channels) // 8
    average = a + 7 * channels * (a // align + 1)
    fmt = struct.pack('<HHIIHHHHH', 2, channels, rate, average, align, 4, 32, per_block, 7)
    for c1, c2 in PAIRS:
        fmt += struct.pack('<hh', c1, c2)
    return fmt, align, per_block


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def first_step(c1, c2, s):
    def p(a, b):
        return (a * c1 + b * c2) >> 8
    d = trunc_div(abs(s[2] - p(s[1], s[0])) + abs(s[3] - p(s[2], s[1])) + abs(s[4] - p(s[3], s[2])), 12)
    return max(d, 16)


def run(samples, n, c1, c2, step):
    """Codes of frames 3..n from the state of frames 1 and 2; the wrapped error total."""
    s1, s2 = samples[1], samples[0]
    codes = []
    total = 0
    for f in range(2, n):
        x = samples[f]
        prediction = (s1 * c1 + s2 * c2) >> 8
        code = max(-8, min(7, trunc_div(x - prediction, step)))
        value = max(-32768, min(32767, prediction + code * step))
        step = max(16, (ADAPT[code & 15] * step) >> 8)
        s2, s1 = s1, value
        codes.append(code)
        total = (total + (((value - x) ** 2) >> 7)) & 0xFFFFFFFF
    return codes, total


def encode(channels_samples, channels, per_block):
    frames = len(channels_samples[0])
    out = bytearray()
    start = 0
    while start < frames:
        n = min(per_block, frames - start)
        chosen = []
        for ch in range(channels):
            block = channels_samples[ch][start:start + n]
            area = block + [0] * max(0, 5 - len(block))
            best = None
            for k, (c1, c2) in enumerate(PAIRS):
                step = first_step(c1, c2, area[:5])
                codes, total = run(area, n, c1, c2, step)
                if best is None or total < best[0]:
                    best = (total, k, step, codes)
            chosen.append((best[1], best[2], area[1], area[0], best[3]))
        for k, _, _, _, _ in chosen:
            out += struct.pack('<B', k)
        for _, step, _, _, _ in chosen:
            out += struct.pack('<h', step)
        for _, _, s1, _, _ in chosen:
            out += struct.pack('<h', s1)
        for _, _, _, s2, _ in chosen:
            out += struct.pack('<h', s2)
        nibbles = []
        for f in range(max(0, n - 2)):
            for ch in range(channels):
                nibbles.append(chosen[ch][4][f] & 15)
        for i in range(0, len(nibbles) - 1, 2):
            out.append((nibbles[i] << 4) | nibbles[i + 1])
        start += n
    return bytes(out)


def main():
    with wave.open(sys.argv[1], 'rb') as w:
        channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(frames)
    if width == 1:
        values = [(b - 128) << 8 for b in raw]
    else:
        values = list(struct.unpack('<%dh' % (len(raw) // 2), raw))
    per_channel = [values[c::channels] for c in range(channels)]
    fmt, _, per_block = header(channels, rate)
    data = encode(per_channel, channels, per_block)

    def chunk(name, body):
        return name + struct.pack('<I', len(body)) + body + (b'\0' if len(body) & 1 else b'')
    body = b'WAVE' + chunk(b'fmt ', fmt) + chunk(b'fact', struct.pack('<I', frames)) + chunk(b'data', data)
    with open(sys.argv[2], 'wb') as out:
        out.write(b'RIFF' + struct.pack('<I', len(body)) + body)


main()
