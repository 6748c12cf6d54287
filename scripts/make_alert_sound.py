#!/usr/bin/env python3
"""Writes assets/sounds/order_alert.wav, the terminal's own new-order sound.

Two rising chime notes (1318.5 Hz then 1760 Hz, E6 and A6) with a few overtones, each with a 5 ms
attack and an exponential decay, 0.42 s in all, 22050 Hz 16-bit mono PCM. Short enough that two
plays 500 ms apart do not cut each other. Run it again to rebuild the file; the output is the
same every time.
"""
import math
import pathlib
import struct
import wave

RATE = 22050
LENGTH_S = 0.42
NOTES = [(0.0, 1318.51), (0.15, 1760.0)]  # (start in seconds, pitch in hertz)
OVERTONES = [(1.0, 1.0), (2.0, 0.35), (3.0, 0.12)]  # (multiple of the pitch, loudness)


def sample(t: float) -> float:
    value = 0.0
    for start, pitch in NOTES:
        u = t - start
        if u < 0:
            continue
        envelope = min(u / 0.005, 1.0) * math.exp(-u / 0.09)
        for multiple, loudness in OVERTONES:
            value += loudness * envelope * math.sin(2 * math.pi * pitch * multiple * u)
    fade_out = min((LENGTH_S - t) / 0.01, 1.0)  # no click at the end
    return value * fade_out


def main() -> None:
    count = int(RATE * LENGTH_S)
    raw = [sample(i / RATE) for i in range(count)]
    peak = max(abs(v) for v in raw) or 1.0
    frames = b"".join(struct.pack("<h", int(round(v / peak * 0.89 * 32767))) for v in raw)
    out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "sounds" / "order_alert.wav"
    out.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(out), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    print(f"{out}: {count} frames, {count / RATE:.3f} s")


if __name__ == "__main__":
    main()
