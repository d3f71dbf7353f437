"""The values a linear tween of the game's tween engine writes, in single precision, frame by frame."""
from single_text import f32


def linear_steps(start, delta, seconds, frame):
    """The value a linear tween writes on each of its frames that moves it: the linear ease of its progress (the
    elapsed singles over the duration, unclamped), applied as a move by the difference from the last applied value,
    until the progress reaches 1, when the finish applies the end; the first step, at progress 0, moves nothing."""
    start = f32(start)
    end = f32(start + f32(delta))
    duration, elapsed, progress = f32(seconds), f32(0), f32(0)
    value = applied = start
    out = []
    while True:
        finishing = progress >= 1
        eased = f32(f32(f32(end - start) * (f32(1) if finishing else min(max(progress, 0), 1))) + start)
        value = f32(value + f32(eased - applied))
        applied = eased
        if finishing:
            return out + [value]
        if out or value != start:
            out.append(value)
        elapsed = f32(elapsed + frame)
        progress = f32(elapsed / duration)
