"""Screenshots against the formula frames of the movies the fixture writer makes: pixel (x, y) of frame k is
((x * 3 + k * 7) & 255, (y * 5 + k * 11) & 255, (x + 2 * y + k * 13) & 255)."""
import png_rows


def largest_difference(shot, k):
    """(width, height, the largest channel difference between the screenshot and formula frame k)."""
    width, height, rows = png_rows.load(shot)
    worst = 0
    for y in range(height):
        for x in range(width):
            r, g, b = rows[y][x * 4:x * 4 + 3]
            want = ((x * 3 + k * 7) & 255, (y * 5 + k * 11) & 255, (x + 2 * y + k * 13) & 255)
            worst = max(worst, abs(r - want[0]), abs(g - want[1]), abs(b - want[2]))
    return width, height, worst
