"""Sine WAV files for the audio end-to-end tests: 16-bit PCM, every channel the same,
value n = round(amplitude x 32767 x sin(2 pi frequency n / rate))."""
import math
import struct


def write(path, rate, frames, channels, frequency, amplitude):
    samples = []
    for n in range(frames):
        samples += [round(amplitude * 32767 * math.sin(2 * math.pi * frequency * n / rate))] * channels
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * 2 * channels, 2 * channels, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def read(path):
    """The first channel's samples as floats, each value / 32768 (how the kit's decoder reads 16-bit PCM)."""
    data = open(path, "rb").read()
    channels = struct.unpack("<H", data[22:24])[0]
    at = data.find(b"data")
    size = struct.unpack("<I", data[at + 4:at + 8])[0]
    values = struct.unpack("<%dh" % (size // 2), data[at + 8:at + 8 + size])
    return [v / 32768.0 for v in values[::channels]]


def read_stereo_capture(path):
    """The left and right 16-bit values of a captured mix, which is stereo at 44100 Hz."""
    data = open(path, "rb").read()
    channels, rate = struct.unpack("<HI", data[22:28])
    assert channels == 2 and rate == 44100, (channels, rate)
    at = data.find(b"data")
    size = struct.unpack("<I", data[at + 4:at + 8])[0]
    frames = size // 4
    pcm = struct.unpack("<%dh" % (frames * 2), data[at + 8:at + 8 + frames * 4])
    return pcm[0::2], pcm[1::2]
