#!/usr/bin/env python3
"""Reference results of Fade, Pan, Echo, Speed and Pitch, computed sample by sample from the effects' written
formulas (not from the recorder's code).

usage: edit_reference.py IN.wav JOB...
       edit_reference.py --batch LIST  (each line of LIST: IN.wav JOB)
  JOB = EFFECT:P1:P2...,FIRST,LAST,OUT.raw
  EFFECT  fade:START:END | pan:LEFTSTART:LEFTEND:RIGHTSTART:RIGHTEND |
          echo:DELAYMS:DECAY:BOUND | speed:SETTING | pitch:SETTING
  FIRST, LAST  the inclusive frame range; FIRST = -1 means the whole file
Each job writes the file's sample bytes after its effect to its OUT.raw.
"""
import struct
import sys
import wave


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def to_samples(data, width):
    if width == 2:
        return list(struct.unpack('<%dh' % (len(data) // 2), data))
    return list(data)


def to_bytes(samples, width):
    if width == 2:
        return struct.pack('<%dh' % len(samples), *samples)
    return bytes(samples)


def scaled(v, gain, width):
    if width == 2:
        return trunc_div(v * gain, 100)
    return (trunc_div((v - 128) * gain, 100) + 128) & 0xFF


def gain(start, end, i, total):
    return start + trunc_div(i * (end - start), total)


def fade(samples, channels, width, first, total, params):
    start, end = params
    for i in range(total):
        g = gain(start, end, i, total)
        for c in range(channels):
            at = (first + i) * channels + c
            samples[at] = scaled(samples[at], g, width)
    return samples


def pan(samples, channels, width, first, total, params):
    ls, le, rs, re = params
    for i in range(total):
        at = (first + i) * 2
        samples[at] = scaled(samples[at], gain(ls, le, i, total), width)
        samples[at + 1] = scaled(samples[at + 1], gain(rs, re, i, total), width)
    return samples


def echo_count(decay, bound):
    n, level = 1, decay
    while level > bound:
        level = level * decay // 100
        n += 1
    return n


def block_frames(channels, width):
    frames = 65530 // (channels * width)
    if width == 2:
        return frames
    return frames // 2 if channels == 1 else frames // 4


def mix(dst, src, level, channel, channels, width):
    if width == 1:
        v = trunc_div((src - 128) * level, 100) + dst - 128
        return max(-128, min(127, v)) + 128
    if channels == 2 and channel == 1:
        v = trunc_div(dst * 100 + src * level, 100)
    else:
        v = dst + trunc_div(src * level, 100)
    return max(-32768, min(32767, v))


def echo(samples, channels, width, first, total, params, frames, rate, selection):
    delay, decay, bound = params
    n = echo_count(decay, bound)
    a = rate * delay // 1000
    length = max(frames, first + total + n * a) if selection else frames + n * a
    silence = 128 if width == 1 else 0
    source = list(samples)
    out = samples + [silence] * ((length - frames) * channels)
    step = block_frames(channels, width)
    pos, left = first, total
    while left > 0:
        k = min(step, left)
        level = decay
        for j in range(1, n + 1):
            at = pos + j * a
            for f in range(k):
                for c in range(channels):
                    d = (at + f) * channels + c
                    s = (pos + f) * channels + c
                    out[d] = mix(out[d], source[s], level, c, channels, width)
            level = level * decay // 100
        left -= k
        pos += k
    return out


# --- Speed and Pitch: segments of rate / 120 frames, blends of rate x 10 / 11025 frames ---

def widen(v):
    return (v - 128) * 256


def narrow(x):
    return ((x >> 8) + 128) & 0xFF


def c_div16(a, b):
    """Division truncated toward zero, the quotient kept to 16 bits."""
    q = trunc_div(a, b)
    return ((q + 32768) & 0xFFFF) - 32768


class Splice:
    def __init__(self, channels, width, rate):
        self.channels, self.width = channels, width
        self.s = rate // 120
        self.x = rate * 10 // 11025
        self.align = channels * width

    def block(self, w):
        return (((65530 // self.align) // self.s) // w) * self.s * w

    def blend(self, target, hold):
        """target and hold: lists of frames (tuples of samples); returns the blended target."""
        x, out = self.x, []
        for j in range(1, x + 1):
            t, h = target[j - 1], hold[j - 1]
            frame = []
            for c in range(self.channels):
                if self.width == 2:
                    frame.append(trunc_div((x - j) * h[c] + j * t[c], x))
                elif c == 1:
                    v = c_div16(widen(t[c]), x) * j + c_div16(widen(h[c]), x) * (x - j)
                    frame.append(narrow(((v + 32768) & 0xFFFF) - 32768))
                else:
                    frame.append(narrow(trunc_div((x - j) * widen(h[c]) + j * widen(t[c]), x)))
            out.append(tuple(frame))
        return out + target[x:]

    def shorten(self, src, a, limit):
        w, s, x = a + 2, self.s, self.x
        p = self.block(w)
        out, dropped, hold, k, kept = [], 0, None, 0, False
        for b in range(0, len(src), p):
            block, piece = src[b:b + p], []
            for at in range(0, len(block), s):
                seg = block[at:at + s]
                if k == w - 1:
                    dropped += len(seg)
                    if x <= len(seg):
                        hold = seg[:x]
                else:
                    if k == 0 and kept and x < len(seg):
                        seg = self.blend(seg, hold)
                    piece += seg
                    kept = True
                k = (k + 1) % w
            out += piece[:max(0, limit - len(out))]
        return out, dropped

    def lengthen(self, src, a, limit, block_starts_cycle):
        w, s, x = a + 1, self.s, self.x
        p = self.block(w)
        threshold = p - (a + 2)
        out, piece, k = [], [], 0

        def flush():
            nonlocal piece, out
            out += piece[:max(0, limit - len(out))]
            piece = []

        for b in range(0, len(src), p):
            block = src[b:b + p]
            for at in range(0, len(block), s):
                seg = block[at:at + s]
                blocked = block_starts_cycle and at == 0
                if k == 0 and x < len(seg) and len(piece) >= s and not blocked:
                    start = len(piece) - s
                    piece[start:start + s] = self.blend(piece[start:start + s], seg[:x])
                copies = 2 if k == w - 1 and len(seg) == s else 1
                for _ in range(copies):
                    piece += seg
                    if len(piece) >= threshold:
                        flush()
                k = (k + 1) % w
        flush()
        return out


def frames_of(samples, channels):
    return [tuple(samples[i:i + channels]) for i in range(0, len(samples), channels)]


def samples_of(frames):
    return [v for f in frames for v in f]


def speed(samples, channels, width, rate, first, total, setting, selection):
    sp = Splice(channels, width, rate)
    fr = frames_of(samples, channels)
    rng = fr[first:first + total]
    if setting < 0:
        out, _ = sp.shorten(rng, setting + 9, total)
    elif setting > 0:
        out = sp.lengthen(rng, 9 - setting, 1 << 62, False)
    else:
        out = rng
    return samples_of(fr[:first] + out + fr[first + total:])


def pitch(samples, channels, width, rate, first, total, setting, selection):
    sp = Splice(channels, width, rate)
    fr = frames_of(samples, channels)
    rng = fr[first:first + total]
    n = total
    silence = (128 if width == 1 else 0,) * channels
    if setting > 0:
        a = 9 - setting
        l = a + 2
        t = []
        for g in range(0, n, l):
            group = rng[g:g + l]
            t += group[:a + 1] if len(group) == l else group
        out = sp.lengthen(t, a, n, True)
        q = n - len(out)
        if q > 0:
            if selection:
                out += rng[n - q:]
            else:
                start = max(0, len(t) - q - 1)
                extra = t[start:start + q]
                out += extra + [silence] * (q - len(extra))
    elif setting < 0:
        a = setting + 9
        r = a + 1
        t = []
        for g in range(0, n, r):
            group = rng[g:g + r]
            t += group + [group[-1]] if len(group) == r else group
        out, _ = sp.shorten(t, a, n)
        if len(out) < n:
            out += rng[len(out):] if selection else [silence] * (n - len(out))
    else:
        out = rng
    return samples_of(fr[:first] + out + fr[first + total:])


def run_job(job, channels, width, frames, rate, original):
    effect, first, last, dst = job.split(',')
    name, *params = effect.split(':')
    params = [int(p) for p in params]
    first, last = int(first), int(last)
    selection = first >= 0
    if not selection:
        first, last = 0, frames - 1
    samples = to_samples(original, width)
    total = last - first + 1
    if name == 'fade':
        samples = fade(samples, channels, width, first, total, params)
    elif name == 'pan':
        samples = pan(samples, channels, width, first, total, params)
    elif name == 'echo':
        samples = echo(samples, channels, width, first, total, params, frames, rate, selection)
    elif name == 'speed':
        samples = speed(samples, channels, width, rate, first, total, params[0], selection)
    elif name == 'pitch':
        samples = pitch(samples, channels, width, rate, first, total, params[0], selection)
    else:
        raise SystemExit('unknown effect ' + name)
    with open(dst, 'wb') as f:
        f.write(to_bytes(samples, width))


def run_file(src, jobs):
    with wave.open(src, 'rb') as w:
        channels, width, frames, rate = w.getnchannels(), w.getsampwidth(), w.getnframes(), w.getframerate()
        original = w.readframes(frames)
    for job in jobs:
        run_job(job, channels, width, frames, rate, original)


def main():
    if sys.argv[1] == '--batch':
        with open(sys.argv[2]) as f:
            for line in f:
                if line.strip():
                    src, job = line.split()
                    run_file(src, [job])
        return
    run_file(sys.argv[1], sys.argv[2:])


if __name__ == '__main__':
    main()
