"""The scrollable area's motion on one axis, frame by frame, from the rules it follows: the swipe threshold, the
rubber band while held, the critically damped spring-back and the decaying inertia after the release, all on the UI
clock's step; worked in single precision as the game's code is. The e2e test of the touch UI's scrolling puts the
content, the thumb and the fill where this says."""
import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def spring_damp(current, target, velocity, smooth_time, dt):
    """One step of the engine's critically damped smoothing without a speed limit: (value, velocity)."""
    omega = f32(2.0 / max(smooth_time, 1e-4))
    x = f32(omega * dt)
    decay = f32(1.0 / f32(f32(f32(1.0 + x) + f32(x * f32(x * f32(0.48)))) + f32(x * f32(x * f32(x * f32(0.235))))))
    change = f32(current - target)
    temp = f32(f32(velocity + f32(omega * change)) * dt)
    new_velocity = f32(f32(velocity - f32(omega * temp)) * decay)
    output = f32(target + f32(f32(change + temp) * decay))
    if (target - current > 0) == (output > target):
        return target, 0.0
    return output, new_velocity


class Area:
    """A vertical area: pointer points are the area's local y; `offset` is the content's offset along the axis."""

    THRESHOLD, BAND, SMOOTH, GAIN, DECAY = f32(0.02), f32(-0.5), f32(0.05), f32(20.0), f32(2.5)

    def __init__(self, content_length, visible_length):
        self.range = f32(content_length - visible_length)
        self.visible = f32(visible_length)
        self.down = self.swiping = self.running = False
        self.press = self.previous = self.start = self.offset = 0.0
        self.velocity = self.settle = 0.0

    def frame(self, phase, point, dt):
        """One frame: phase "began", "moved", "ended" or None (no pointer), point the local y of the pointer."""
        if phase == "began" and self.range > 0:
            self.running = True
            self.press = self.previous = point
            self.start = self.offset
            self.down = True
            self.velocity = 0.0
        elif phase == "ended" and self.down:
            if not self.swiping:
                self.running = False
            self.down = False
        if self.running:
            self.update(point, dt)

    def update(self, point, dt):
        if self.down:
            along = f32(point - self.press)
            self.velocity = f32(point - self.previous)
            if not self.swiping and abs(along) > self.THRESHOLD:
                self.swiping = True
            if self.swiping:
                self.offset = f32(self.start + along)
            self.previous = point
        if not self.swiping:
            return
        b, band = self.offset, f32(self.BAND / self.visible)
        if self.down:
            if b < 0:
                b = min(f32(b + f32(b * band)), 0.0)
            elif b > self.range:
                b = max(f32(b + f32(f32(b - self.range) * band)), self.range)
        elif b < 0 or b > self.range:
            b, self.settle = spring_damp(b, 0.0 if b < 0 else self.range, self.settle, self.SMOOTH, dt)
            self.velocity = 0.0
        elif self.velocity != 0:
            coasted = f32(b + f32(f32(self.velocity * dt) * self.GAIN))
            decayed = f32(f32(-self.velocity * f32(dt * self.DECAY)) + self.velocity)
            self.velocity = 0.0 if coasted == b or decayed == self.velocity else decayed
            b = coasted
        else:
            self.swiping = self.running = False
        self.offset = b

    def bar_value(self):
        return min(max(self.offset, 0.0), self.range) / self.range
