#!/usr/bin/python3
"""Independent reading of the audio spectra in numpy float32.

  spectrum_reference.py spectrum FILE CHANNELS BANDS
      the smoothed, peak-held band spectrum of the planar float32 samples in FILE.
  spectrum_reference.py fourier FILE CHANNELS
      the 1,024 magnitudes of the last window of the mono sum.
  spectrum_reference.py fft FILE
      2,048 float32 samples in FILE: "re im" per bin of the conjugated DFT.
One value per line, printed with full float precision.
"""
import sys
import numpy as np

F = np.float32
SIZE = 2048
BINS = 1024
BANDS = 512


def read(path, channels):
    data = np.fromfile(path, dtype=np.float32)
    n = len(data) // channels
    planes = [data[c * n:(c + 1) * n] for c in range(channels)]
    # A mono buffer reads its one channel as both.
    return planes[0], planes[1] if channels > 1 else planes[0]


def transform(x):
    # The conjugate of the usual DFT, rounded to float32 like the editor's arrays.
    spectrum = np.conj(np.fft.fft(x.astype(np.float64)))
    return spectrum.real.astype(F), spectrum.imag.astype(F)


def window(samples, start):
    n = len(samples)
    return samples[(start + np.arange(SIZE)) % n]


def edges():
    e = np.zeros(BANDS + 1, dtype=F)
    e[0] = F(2.0)
    ratio = F(384.0) ** (F(1.0) / F(BANDS))
    geometric = F(2.0)
    for i in range(1, BANDS + 1):
        geometric = F(geometric * ratio)
        e[i] = F(F(256.0) * (F(i) / F(BANDS)) ** F(9.0)) + geometric
    return e


def band(power, lo, hi):
    at = lambda x: power[min(int(x), BINS - 1)]
    if hi - lo < F(1.0):
        k = F(np.trunc(lo))
        return F((F(k + F(1.0) - lo) * at(lo) + F(lo - k) * power[min(int(k) + 1, BINS - 1)]) * F(hi - lo))
    total = F(0.0)
    if lo != np.trunc(lo):
        total = F(total + F(F(np.trunc(lo)) + F(1.0) - lo) * at(lo))
        lo = F(np.floor(lo) + F(1.0))
    for _ in range(int(np.trunc(hi)) - int(np.trunc(lo))):
        total = F(total + at(lo))
        lo = F(lo + F(1.0))
    if hi > lo:
        total = F(total + F(hi - lo) * at(lo))
    return total


def smooth(values, weights):
    half = len(weights) // 2
    out = np.zeros(len(values), dtype=F)
    for i in range(len(values)):
        total = F(0.0)
        weight = F(0.0)
        for o in range(-half, half + 1):
            if 0 <= i + o < len(values):
                total = F(total + F(weights[o + half]) * values[i + o])
                weight = F(weight + F(weights[o + half]))
        out[i] = F(total / weight) if weight > 0 else F(0.0)
    return out


def spectrum(left, right, bands):
    b = max(0, min(bands, BINS))
    n = len(left)
    peak = np.zeros(BANDS, dtype=F)
    e = edges()
    for w in range(0, n, SIZE):
        for channel in (left, right):
            re, im = transform(window(channel, w))
            power = (re[:BINS] * re[:BINS] + im[:BINS] * im[:BINS]).astype(F)
            before = power.copy()
            for k in range(1, 511):
                low = min(before[k - 1], before[k + 1])
                if low > before[k]:
                    power[k] = low
            for i in range(BANDS):
                d = band(power, e[i], e[i + 1])
                v = F(np.sqrt(d) * F(48.0) - F(64.0))
                peak[i] = max(peak[i], min(max(v, F(0.0)), F(32767.0)))
    s = smooth(peak, [256, 512, 256])
    r = np.zeros(b, dtype=F)
    if b <= BANDS:
        for j in range(BANDS):
            index = (j * b + 256) // BANDS
            if index < b:
                r[index] = max(r[index], s[j])
    else:
        for j in range(b):
            x = F(F(j) * F(BANDS) / F(b))
            k = int(x)
            following = s[k + 1] if k + 1 < BANDS else F(0.0)
            r[j] = F(F(F(k) + F(1.0) - x) * s[k] + F(x - F(k)) * following)
    if b < 16:
        return r
    if b < 128:
        return smooth(r, [2 * b, 512, 2 * b])
    h = 2 * b // 256
    return smooth(r, [h + 1 - abs(o) for o in range(-h, h + 1)])


def fourier(left, right):
    mono = (left + right).astype(F)
    result = np.zeros(BINS, dtype=F)
    for w in range(0, len(mono), SIZE):
        re, im = transform(window(mono, w))
        result = np.clip(np.sqrt(re[:BINS] * re[:BINS] + im[:BINS] * im[:BINS]) * F(48.0), 0, 32767).astype(F)
    return result


def main():
    mode = sys.argv[1]
    if mode == "fft":
        re, im = transform(np.fromfile(sys.argv[2], dtype=np.float32))
        for a, b in zip(re, im):
            print("%.9g %.9g" % (a, b))
        return
    left, right = read(sys.argv[2], int(sys.argv[3]))
    values = spectrum(left, right, int(sys.argv[4])) if mode == "spectrum" else fourier(left, right)
    for v in values:
        print("%.9g" % v)


main()
