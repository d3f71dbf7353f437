#!/usr/bin/env bash
# Makes sine440.mp3: 0.5 s of a 440 Hz sine at amplitude 0.5, 44100 Hz mono, 16-bit, encoded with Debian's lame
# (apt-get install lame; only needed to remake the file). Run from this folder.
set -euo pipefail
python3 - <<'PY'
import math, struct
rate, frames = 44100, 22050
samples = [round(0.5 * 32767 * math.sin(2 * math.pi * 440 * n / rate)) for n in range(frames)]
data = struct.pack('<%dh' % frames, *samples)
header = b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' + struct.pack('<IHHIIHH', 16, 1, 1, rate, rate * 2, 2, 16)
open('sine440.wav', 'wb').write(header + b'data' + struct.pack('<I', len(data)) + data)
PY
lame --quiet -m m -b 128 --resample 44.1 sine440.wav sine440.mp3
rm sine440.wav
