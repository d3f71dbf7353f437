"""What a level's description says its screenshot shows: the place of a world point through an orthographic camera,
the lit shader's base-pass colour under a directional light, colours as bytes, and a list of wrong pixels."""
from png_rows import load


def rgb(colour):
    return (colour["r"], colour["g"], colour["b"])


def to8(colour):
    return tuple(round(min(1.0, max(0.0, v)) * 255) for v in colour)


def light_forward(rotation):
    """The +Z axis of a transform of this rotation (a light shines along it)."""
    x, y, z, w = rotation["x"], rotation["y"], rotation["z"], rotation["w"]
    return (2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y))


def lit_colour(albedo, ambient, light_fields, light_rotation, normal):
    """albedo x (ambient + 2 x intensity x light colour x max(0, n . l)), l towards the light, as bytes."""
    n_dot_l = max(0.0, sum(n * -f for n, f in zip(normal, light_forward(light_rotation))))
    light = [2 * light_fields["m_Intensity"] * c * n_dot_l for c in rgb(light_fields["m_Color"])]
    return to8([a * (amb + l) for a, amb, l in zip(albedo, ambient, light)])


class Screenshot:
    """A PNG seen through an orthographic camera (its fields and its transform's position)."""

    def __init__(self, path, camera, camera_position):
        self.width, self.height, self.rows = load(path)
        self.scale = self.height / (2.0 * camera["orthographic size"])
        self.centre = (camera_position["x"], camera_position["y"])

    def at_pixel(self, x, y):
        x, y = int(x), int(y)
        return tuple(self.rows[y][x * 4:x * 4 + 3])

    def at_world(self, wx, wy):
        return self.at_pixel(self.width / 2 + (wx - self.centre[0]) * self.scale,
                             self.height / 2 - (wy - self.centre[1]) * self.scale)


class Expectations:
    def __init__(self):
        self.bad = []

    def expect(self, where, got, want, tolerance):
        if max(abs(g - w) for g, w in zip(got, want)) > tolerance:
            self.bad.append((where, got, want))

    def report(self):
        if self.bad:
            print("wrong pixels:", self.bad)
        return 1 if self.bad else 0
