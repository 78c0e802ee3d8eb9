"""Checks a side-by-side job's output whole: against a model of the job's arithmetic written
here in numpy from the recorder's rules, and the peer's output against the same model where
the peer does the same work. Prints one short line that says what held; exits non-zero with
the first difference otherwise. Works through the files in pieces, so a 60-minute file needs
no more memory than a few seconds of it.

  check_output.py play     SOURCE OURS PEER   ours = the source up to its last frame, sox's copy = the source
  check_output.py amplify  SOURCE OURS PEER   150 %: ours = model; sox's vol 1.5 within one step
  check_output.py echo     SOURCE OURS PEER   Long Echo: ours = model; sox's echo within a few steps
  check_output.py convert  SOURCE OURS PEER   22.05 kHz mono: ours = model = sox's downsample 2
  check_output.py adpcm    SOURCE OURS PEER   ours = model of the block encoder; ffmpeg's decodes
  check_output.py decode   SOURCE OURS PEER   an ADPCM source loaded: ours = the peer's 16-bit decoding narrowed
  check_output.py quality  SOURCE NAME=FILE...  each ADPCM file, checked for its format and length and decoded
                                                by sox, with its signal-to-noise ratio against the source
"""
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

PIECE_FRAMES = 1 << 20


class Wave:
    """The fmt fields and the data chunk of a RIFF WAVE file, the data mapped, not read."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            head = f.read(12)
            if head[:4] != b"RIFF" or head[8:12] != b"WAVE":
                raise SystemExit(f"{path}: not a RIFF WAVE file")
            offset, self.fmt, self.data_offset, self.data_bytes = 12, None, None, 0
            while True:
                f.seek(offset)
                chunk = f.read(8)
                if len(chunk) < 8:
                    break
                name, size = chunk[:4], struct.unpack("<I", chunk[4:])[0]
                if name == b"fmt ":
                    self.fmt = f.read(size)
                elif name == b"data":
                    self.data_offset, self.data_bytes = offset + 8, size
                    break
                offset += 8 + size + (size & 1)
        if self.fmt is None or self.data_offset is None:
            raise SystemExit(f"{path}: no fmt or data chunk")
        self.tag, self.channels, self.rate, _, self.block_align, self.bits = struct.unpack("<HHIIHH", self.fmt[:16])
        self.frames = self.data_bytes // self.block_align

    def bytes(self):
        return np.memmap(self.path, np.uint8, "r", self.data_offset, self.data_bytes)

    def samples(self):
        """16-bit PCM as a (frames, channels) int16 array."""
        if (self.tag, self.bits) != (1, 16):
            raise SystemExit(f"{self.path}: not 16-bit PCM")
        count = self.frames * self.channels
        return np.memmap(self.path, "<i2", "r", self.data_offset, count).reshape(-1, self.channels)


def pieces(total, size=PIECE_FRAMES):
    for start in range(0, total, size):
        yield start, min(total, start + size)


def differ(job, what, start, got, want, beyond):
    at = int(np.flatnonzero(beyond.reshape(len(got), -1).any(axis=1))[0])
    raise SystemExit(f"{job}: {what} differs from the model first at frame {start + at}: "
                     f"{got[at].tolist()} against {want[at].tolist()}")


def expect_format(job, wave, channels, rate, bits, tag=1):
    got = (wave.tag, wave.channels, wave.rate, wave.bits)
    if got != (tag, channels, rate, bits):
        raise SystemExit(f"{job}: {wave.path} is tag/channels/rate/bits {got}, expected {(tag, channels, rate, bits)}")


def compare_whole(job, what, produced, model_pieces, frames, slack=0, rails_free=False, outliers=0.0):
    """produced: (frames, channels) array; model_pieces yields (start, stop, model) in order.
    Fails where a sample lies more than slack from the model (at the rails too unless
    rails_free), beyond a fraction `outliers` of the samples. Returns (largest difference
    within the slack, samples beyond it)."""
    if len(produced) != frames:
        raise SystemExit(f"{job}: {what} has {len(produced)} frames, expected {frames}")
    worst, beyond_count, allowed = 0, 0, int(outliers * frames * produced.shape[1])
    for start, stop, model in model_pieces:
        got = produced[start:stop].astype(np.int64)
        difference = np.abs(got - model)
        if rails_free:
            difference[(model == 32767) | (model == -32768) | (got == 32767) | (got == -32768)] = 0
        beyond = difference > slack
        beyond_count += int(beyond.sum())
        if beyond_count > allowed:
            differ(job, what, start, got, model, beyond)
        if difference.size:
            worst = max(worst, int(difference[~beyond].max(initial=0)))
    return worst, beyond_count


def truncating_divide(numerator, divisor):
    """C's integer division: truncated toward zero."""
    return np.sign(numerator) * (np.abs(numerator) // divisor)


def saturate(values):
    return np.clip(values, -32768, 32767)


# --- play to file: the sink holds every frame up to the last one, which is not played ---
def check_play(source_path, ours_path, peer_path):
    source, ours, peer = Wave(source_path), Wave(ours_path), Wave(peer_path)
    expect_format("play", ours, source.channels, source.rate, source.bits)
    played = (source.frames - 1) * source.block_align
    if ours.data_bytes != played or peer.data_bytes != source.data_bytes:
        raise SystemExit(f"play: ours holds {ours.data_bytes} bytes, sox's {peer.data_bytes}, the source {source.data_bytes}")
    a, b, c = source.bytes(), ours.bytes(), peer.bytes()
    step = PIECE_FRAMES * source.block_align
    for start, stop in pieces(source.data_bytes, step):
        if not np.array_equal(b[start:min(stop, played)], a[start:min(stop, played)]) or not np.array_equal(c[start:stop], a[start:stop]):
            raise SystemExit(f"play: bytes differ from the source in [{start}, {stop})")
    return "ours = source but its last frame, sox = source"


# --- Amplify 150 %: saturation from 3276700 / ratio, else x * ratio / 100 truncated ---
def amplify_model(x, ratio=150):
    limit = 3276700 // ratio if ratio > 100 else 0
    out = truncating_divide(x.astype(np.int32) * ratio, 100)
    if limit:
        out = np.where(x >= limit, 32767, np.where(x <= -limit, -32768, out))
    return out


def check_amplify(source_path, ours_path, peer_path):
    source, ours, peer = Wave(source_path), Wave(ours_path), Wave(peer_path)
    for wave in (ours, peer):
        expect_format("amplify", wave, source.channels, source.rate, 16)
    x = source.samples()
    model = lambda: ((s, e, amplify_model(x[s:e])) for s, e in pieces(source.frames))
    compare_whole("amplify", "ours", ours.samples(), model(), source.frames)
    # sox rounds where the recorder truncates and clips a step later at the rails.
    worst, _ = compare_whole("amplify", "sox's", peer.samples(), model(), source.frames, slack=1, rails_free=True)
    return f"ours = model; sox within {worst} step"


# --- Echo: n echoes at levels decay, decay^2 / 100, ... added in block order with saturation ---
def echo_levels(decay, bound):
    levels = [decay]
    while levels[-1] > bound:
        levels.append(levels[-1] * decay // 100)
    return levels


def echo_model(x, frames_total, start, stop, rate, delay_ms, levels, block_frames):
    """Output frames [start, stop) of the echo of x (frames_total frames, stereo or mono):
    the source, then for each frame the contributions of source frames t - j x A in the order
    the block loop adds them (by the source's block, then by j), each addition saturating."""
    delay = rate * delay_ms // 1000
    t = np.arange(start, stop)
    inside = t < frames_total
    accumulated = np.zeros((stop - start, x.shape[1]), np.int64)
    accumulated[inside] = x[t[inside]]
    n = len(levels)
    keys = np.full((stop - start, n), np.iinfo(np.int64).max, np.int64)
    for j in range(1, n + 1):
        s = t - j * delay
        valid = (s >= 0) & (s < frames_total)
        keys[valid, j - 1] = (s[valid] // block_frames) * (n + 1) + j
    order = np.argsort(keys, axis=1, kind="stable")
    level_of = np.array(levels, np.int64)
    for rank in range(n):
        j = order[:, rank] + 1
        s = t - j * delay
        valid = (s >= 0) & (s < frames_total)
        if not valid.any():
            continue
        rows = np.flatnonzero(valid)
        src = x[s[rows]].astype(np.int64)
        level = level_of[j[rows] - 1]
        dst = accumulated[rows]
        left = saturate(dst[:, 0] + truncating_divide(src[:, 0] * level, 100))
        if x.shape[1] == 2:
            right = saturate(truncating_divide(dst[:, 1] * 100 + src[:, 1] * level, 100))
            accumulated[rows] = np.stack([left, right], axis=1)
        else:
            accumulated[rows, 0] = left
    return accumulated


def check_echo(source_path, ours_path, peer_path, delay_ms=340, decay=39, bound=6):
    source, ours, peer = Wave(source_path), Wave(ours_path), Wave(peer_path)
    for wave in (ours, peer):
        expect_format("echo", wave, source.channels, source.rate, 16)
    levels = echo_levels(decay, bound)
    frames = source.frames + len(levels) * (source.rate * delay_ms // 1000)
    x = source.samples()
    block_frames = 65530 // source.block_align
    model = lambda: ((s, e, echo_model(x, source.frames, s, e, source.rate, delay_ms, levels, block_frames))
                     for s, e in pieces(frames))
    compare_whole("echo", "ours", ours.samples(), model(), frames)
    # sox adds in floating point, rounds once and clips once; the recorder truncates and
    # saturates each echo, which differs where an addition reached a rail on the way.
    worst, beyond = compare_whole("echo", "sox's", peer.samples(), model(), frames, slack=len(levels),
                                  rails_free=True, outliers=1e-4)
    return f"ours = model ({len(levels)} echoes at {levels} %); sox within {worst} steps but {beyond} samples"


# --- Convert To 22.05 kHz mono: source frame trunc(i x ratio), then left / 2 + right / 2 ---
def check_convert(source_path, ours_path, peer_path, rate=22050):
    source, ours, peer = Wave(source_path), Wave(ours_path), Wave(peer_path)
    for wave in (ours, peer):
        expect_format("convert", wave, 1, rate, 16)
    ratio = np.float32(source.rate / rate)
    frames = int(rate / source.rate * source.frames)
    x = source.samples()

    def model():
        for s, e in pieces(frames):
            picked = x[np.minimum((np.arange(s, e) * ratio).astype(np.int64), source.frames - 1)].astype(np.int32)
            yield s, e, (truncating_divide(picked[:, 0], 2) + truncating_divide(picked[:, 1], 2))[:, None]

    compare_whole("convert", "ours", ours.samples(), model(), frames)
    # sox averages the two channels and rounds; the recorder halves each and truncates.
    worst, _ = compare_whole("convert", "sox's", peer.samples(), model(), frames, slack=1)
    return f"ours = model; sox's downsample 2 within {worst} step"


# --- Microsoft ADPCM: every block encoded with each of the seven pairs, the least error kept ---
PAIRS = np.array([(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)], np.int64)
ADAPTATION = np.array([230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230], np.int64)


def adpcm_step(sample, sample1, sample2, step, c1, c2):
    """One encoder step over many lanes: (code, reconstructed, next step)."""
    prediction = (sample1 * c1 + sample2 * c2) >> 8
    code = np.clip(truncating_divide(sample - prediction, step), -8, 7)
    reconstructed = saturate(prediction + code * step)
    step = np.maximum((ADAPTATION[code & 15] * step) >> 8, 16)
    return code, reconstructed, step


def adpcm_encode_blocks(blocks):
    """blocks: (lanes, n) int64 samples, one channel of one block a lane, all n frames long.
    Returns (predictor, first step, codes of frames 3 to n) per lane."""
    lanes, n = blocks.shape
    s = blocks
    totals, first_steps = [], []
    for c1, c2 in PAIRS:
        p = lambda a, b: (a * c1 + b * c2) >> 8
        d = (np.abs(s[:, 2] - p(s[:, 1], s[:, 0])) + np.abs(s[:, 3] - p(s[:, 2], s[:, 1])) +
             np.abs(s[:, 4] - p(s[:, 3], s[:, 2]))) // 12
        d = np.maximum(d, 16)
        sample1, sample2, step, total = s[:, 1], s[:, 0], d, np.zeros(lanes, np.uint32)
        for f in range(2, n):
            _, reconstructed, step = adpcm_step(s[:, f], sample1, sample2, step, c1, c2)
            total += (((reconstructed - s[:, f]) ** 2) & 0xFFFFFFFF).astype(np.uint32) >> 7
            sample2, sample1 = sample1, reconstructed
        totals.append(total)
        first_steps.append(d)
    predictor = np.argmin(np.stack(totals, axis=1), axis=1)  # the first of equal totals
    step = np.stack(first_steps, axis=1)[np.arange(lanes), predictor]
    c1, c2 = PAIRS[predictor, 0], PAIRS[predictor, 1]
    sample1, sample2, codes, first = s[:, 1], s[:, 0], np.zeros((lanes, max(n - 2, 0)), np.int64), step
    for f in range(2, n):
        codes[:, f - 2], reconstructed, step = adpcm_step(s[:, f], sample1, sample2, step, c1, c2)
        sample2, sample1 = sample1, reconstructed
    return predictor, first, codes


def adpcm_block_bytes(samples, predictor, first, codes):
    """samples (n, channels); per channel predictor, first step, codes: the block's bytes."""
    channels = samples.shape[1]
    header = bytes(int(p) for p in predictor)
    header += b"".join(struct.pack("<h", int(v)) for v in first)
    header += b"".join(struct.pack("<h", int(v)) for v in samples[1])
    header += b"".join(struct.pack("<h", int(v)) for v in samples[0])
    nibbles = (codes.T.reshape(-1) & 15).astype(np.uint8)  # frame by frame, channels interleaved
    nibbles = nibbles[:len(nibbles) // 2 * 2]
    return header + ((nibbles[0::2] << 4) | nibbles[1::2]).tobytes()


def adpcm_model(x, samples_per_block):
    """The data chunk of the encoding of x (frames, channels), a group of blocks at a time."""
    frames, channels = x.shape
    full = frames // samples_per_block
    group = 8192
    for first_block in range(0, full, group):
        last_block = min(full, first_block + group)
        chunk = np.asarray(x[first_block * samples_per_block:last_block * samples_per_block], np.int32)
        lanes = chunk.reshape(last_block - first_block, samples_per_block, channels).transpose(0, 2, 1)
        predictor, first, codes = adpcm_encode_blocks(lanes.reshape(-1, samples_per_block))
        count = last_block - first_block
        predictor, first = predictor.reshape(count, channels), first.reshape(count, channels)
        codes = codes.reshape(count, channels, -1)
        yield b"".join(adpcm_block_bytes(lanes[b].T, predictor[b], first[b], codes[b]) for b in range(count))
    rest = frames - full * samples_per_block
    if rest:
        tail = np.asarray(x[full * samples_per_block:], np.int64)
        padded = np.vstack([tail, np.zeros((max(0, 5 - rest), channels), np.int64)])
        predictor, first, codes = adpcm_encode_blocks(padded.T)
        yield adpcm_block_bytes(tail, predictor, first, codes[:, :max(rest - 2, 0)])


def check_adpcm(source_path, ours_path, peer_path):
    source, ours = Wave(source_path), Wave(ours_path)
    expect_format("adpcm", ours, source.channels, source.rate, 4, tag=2)
    samples_per_block = struct.unpack("<H", ours.fmt[18:20])[0]
    produced = ours.bytes()
    at = 0
    for piece in adpcm_model(source.samples(), samples_per_block):
        if not np.array_equal(produced[at:at + len(piece)], np.frombuffer(piece, np.uint8)):
            raise SystemExit(f"adpcm: our data differs from the model within bytes [{at}, {at + len(piece)})")
        at += len(piece)
    if at != ours.data_bytes:
        raise SystemExit(f"adpcm: our data has {ours.data_bytes} bytes, the model {at}")
    peer = Wave(peer_path)
    expect_format("adpcm", peer, source.channels, source.rate, 4, tag=2)
    return f"ours = model ({at} bytes)"


def check_decode(source_path, ours_path, peer_path):
    """A loaded ADPCM file is an 8-bit buffer: each sample of the peer's 16-bit decoding
    narrowed, (x >> 8) + 128, up to the file's frame count."""
    source, ours, peer = Wave(source_path), Wave(ours_path), Wave(peer_path)
    expect_format("decode", ours, source.channels, source.rate, 8)
    expect_format("decode", peer, source.channels, source.rate, 16)
    if ours.frames == 0 or ours.frames > peer.frames:
        raise SystemExit(f"decode: ours holds {ours.frames} frames, the peer's decoding {peer.frames}")
    got, decoded = ours.bytes(), peer.samples().reshape(-1)
    step = PIECE_FRAMES * source.channels
    for start, stop in pieces(ours.frames * source.channels, step):
        narrowed = ((decoded[start:stop].astype(np.int32) >> 8) + 128).astype(np.uint8)
        if not np.array_equal(got[start:stop], narrowed):
            raise SystemExit(f"decode: ours differs from the peer's decoding narrowed within samples [{start}, {stop})")
    return f"ours = the peer's decoding narrowed to 8 bits ({ours.frames} of its {peer.frames} frames)"


def snr_db(source, decoded):
    """The signal-to-noise ratio of a decoding against its 16-bit source, over the whole file."""
    signal = noise = 0.0
    for start, stop in pieces(source.frames):
        x = np.asarray(source.samples()[start:stop], np.float64)
        y = np.asarray(decoded.samples()[start:stop], np.float64)
        signal += float(np.sum(x * x))
        noise += float(np.sum((x - y) ** 2))
    return float("inf") if noise == 0 else 10 * np.log10(signal / noise)


def check_quality(source_path, *named):
    """Every encoder's file checked alike: Microsoft ADPCM with the source's channels and rate,
    at least the source's frames once sox decodes it; then its SNR."""
    source = Wave(source_path)
    parts = []
    with tempfile.TemporaryDirectory() as folder:
        for item in named:
            name, path = item.split("=", 1)
            expect_format(f"quality ({name})", Wave(path), source.channels, source.rate, 4, tag=2)
            decoded_path = os.path.join(folder, name + ".wav")
            subprocess.run(["sox", path, "-e", "signed-integer", "-b", "16", decoded_path], check=True)
            decoded = Wave(decoded_path)
            if decoded.frames < source.frames:
                raise SystemExit(f"quality: {name}'s file decodes to {decoded.frames} frames, the source has {source.frames}")
            parts.append(f"{name} {snr_db(source, decoded):.2f} dB")
    return "SNR decoded by sox: " + ", ".join(parts)


CHECKS = {"play": check_play, "amplify": check_amplify, "echo": check_echo, "convert": check_convert,
          "adpcm": check_adpcm, "decode": check_decode}

if __name__ == "__main__":
    if sys.argv[1:2] == ["quality"] and len(sys.argv) >= 4:
        print(check_quality(*sys.argv[2:]))
    elif len(sys.argv) != 5 or sys.argv[1] not in CHECKS:
        raise SystemExit(__doc__)
    else:
        print(CHECKS[sys.argv[1]](*sys.argv[2:]))
