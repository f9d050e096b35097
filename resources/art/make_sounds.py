#!/usr/bin/env python3
"""Synthesises the program's sounds into wave/ (16-bit PCM, mono, 22050 Hz).

    make_sounds.py            write the sounds
    make_sounds.py --check    compare the committed sounds with a fresh synthesis

1000 dialling, 1001 connected, 1002 disconnected, 1003 window opens, 1004 window closes,
1005 warning tone, 1006 notice tone and clicks, 1007 new mail, SONAR network probe.
"""

import io
import math
import os
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def tone(freqs, seconds, amp=1.0, attack=0.004, release=0.012, decay=None, partials=None):
    """Sum of sines; partials is a list of (frequency factor, level) per frequency."""
    n = int(round(seconds * RATE))
    partials = partials or [(1.0, 1.0)]
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for f in freqs:
            for k, level in partials:
                v += level * math.sin(2 * math.pi * f * k * t)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= min(1.0, (seconds - t) / release) if release > 0 else 1.0
        if decay:
            env *= math.exp(-t / decay)
        out.append(v * env * amp)
    return out


def chirp(f0, f1, seconds, amp=1.0):
    n = int(round(seconds * RATE))
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        f = f0 * (f1 / f0) ** t
        phase += 2 * math.pi * f / RATE
        env = math.sin(math.pi * t) ** 1.5
        out.append(amp * env * (math.sin(phase) + 0.25 * math.sin(2 * phase)))
    return out


def mixin(dst, src, at, gain=1.0):
    start = int(round(at * RATE))
    need = start + len(src)
    if len(dst) < need:
        dst.extend([0.0] * (need - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def normalise(samples, peak=0.8):
    m = max(abs(v) for v in samples) or 1.0
    return [v * peak / m for v in samples]


SQUAREISH = [(1.0, 1.0), (3.0, 0.3), (5.0, 0.12)]
BELL = [(1.0, 1.0), (2.76, 0.45), (5.4, 0.2), (8.9, 0.08)]
DTMF = {'1': (697, 1209), '2': (697, 1336), '3': (697, 1477), '4': (770, 1209), '5': (770, 1336),
        '6': (770, 1477), '7': (852, 1209), '8': (852, 1336), '9': (852, 1477), '0': (941, 1336)}


def dialling():
    s = []
    for i, d in enumerate('08154711'[:6]):
        mixin(s, tone(DTMF[d], 0.075, release=0.008), 0.03 + i * 0.12)
    return s + silence(0.05)


def connected():
    s = []
    for i, f in enumerate((523.25, 659.25, 783.99)):
        mixin(s, tone([f], 0.11, partials=SQUAREISH, release=0.03), i * 0.1)
    mixin(s, tone([1046.5], 0.32, partials=SQUAREISH, decay=0.18), 0.3)
    return s


def disconnected():
    s = []
    for i, f in enumerate((783.99, 659.25, 523.25)):
        mixin(s, tone([f], 0.11, partials=[(1.0, 1.0), (2.0, 0.2)], release=0.03), i * 0.11)
    mixin(s, tone([261.63], 0.36, partials=[(1.0, 1.0), (2.0, 0.35), (3.0, 0.1)], decay=0.16), 0.33)
    return s


def window_opens():
    return chirp(420, 1700, 0.18) + silence(0.02)


def window_closes():
    return chirp(1700, 420, 0.18) + silence(0.02)


def warning_tone():
    s = []
    for i in range(5):
        mixin(s, tone([960 if i % 2 == 0 else 720], 0.12, partials=SQUAREISH, release=0.01), i * 0.13)
    return s


def notice_click():
    s = tone([2200], 0.012, attack=0.0005, release=0.004, decay=0.004)
    mixin(s, tone([640], 0.06, attack=0.001, release=0.01, decay=0.015), 0.0, 0.8)
    return s + silence(0.1 - len(s) / RATE)


def new_mail():
    s = []
    mixin(s, tone([1318.5], 0.7, partials=BELL, attack=0.002, release=0.05, decay=0.22), 0.0)
    mixin(s, tone([1046.5], 0.85, partials=BELL, attack=0.002, release=0.1, decay=0.3), 0.32)
    return s


def sonar():
    ping = tone([1150], 0.9, attack=0.006, release=0.1, decay=0.22, partials=[(1.0, 1.0), (2.003, 0.06)])
    s = []
    mixin(s, ping, 0.0)
    mixin(s, ping, 0.5, 0.3)
    return s + silence(0.02)


SOUNDS = [('1000', dialling), ('1001', connected), ('1002', disconnected), ('1003', window_opens),
          ('1004', window_closes), ('1005', warning_tone), ('1006', notice_click), ('1007', new_mail),
          ('SONAR', sonar)]


def wav_bytes(samples):
    pcm = b''.join(struct.pack('<h', max(-32767, min(32767, int(round(v * 32767))))) for v in samples)
    buf = io.BytesIO()
    with wave.open(buf, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm)
    return buf.getvalue()


def same_wave(have, want):
    """Equal headers and samples within one step (libm may round a sine differently)."""
    if len(have) != len(want) or have[:44] != want[:44]:
        return False
    n = (len(want) - 44) // 2
    a = struct.unpack('<%dh' % n, have[44:44 + 2 * n])
    b = struct.unpack('<%dh' % n, want[44:44 + 2 * n])
    return all(abs(x - y) <= 1 for x, y in zip(a, b))


def main():
    check = '--check' in sys.argv[1:]
    os.makedirs(os.path.join(HERE, 'wave'), exist_ok=True)
    bad = 0
    for name, make in SOUNDS:
        data = wav_bytes(normalise(make()))
        path = os.path.join(HERE, 'wave', name + '.wav')
        if check:
            if not os.path.exists(path) or not same_wave(open(path, 'rb').read(), data):
                print('make_sounds: wave/%s.wav differs from the generator' % name)
                bad += 1
            continue
        with open(path, 'wb') as f:
            f.write(data)
        print('make_sounds: wave/%s.wav %.2f s' % (name, (len(data) - 44) / 2 / RATE))
    if check:
        sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
