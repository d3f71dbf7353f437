"""The game flow's scoring tick as a fight through the fight harness runs it, for the tests that compute its score.

The flow's first update (the fight's frame 1) enters scoring with the timer at the interval of 0.3 s; each later
frame the flow's update finds unpaused takes the frame's delta off in single precision and scores once when the
timer falls below 0, adding the interval back. The frames after the load are not measured: the fight's second keeps
the time and its third takes the engine's nominal 0.02 s, every later one the frame clock. The frames are the
probe's when it counts the flow's first update as its frame 1; a probe that finds the fight scene a frame later
sees each one frame earlier."""
from single_text import f32


def delta(frame, dt):
    return 0.0 if frame <= 2 else f32(0.02) if frame == 3 else f32(dt)


def ticking(frames, dt):
    """The frames among FRAMES (in order, the unpaused ones) whose update scores."""
    timer, scored = f32(0.3), []
    for frame in frames:
        timer = f32(timer - delta(frame, dt))
        if timer < 0:
            timer = f32(timer + f32(0.3))
            scored.append(frame)
    return scored
