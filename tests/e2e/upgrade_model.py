"""Where the upgrade screen draws and what it shows, from the scene's and prefabs' descriptions, the art, the items
document, the rank table and the run's stored values (UPGRADE_HOME), for tests/e2e/upgrade_screen.sh.

  upgrade_model.py point NAME          the touch point (480 x 320, y from the top) of a place the run taps
  upgrade_model.py name CONSTANT       a text of the names registry
  upgrade_model.py check_cards RUN     the upgrade cards' pips in the run's first screenshot
  upgrade_model.py check_bad RUN       the bad input's run
  upgrade_model.py check RUN REFERENCE FRAME_SECONDS
                                       the run's screenshots, requests, preference file and capture (against the
                                       reference road's, which buys nothing) against the model

The screen's toolkit camera fits its 480 x 320 design screen to the 960 x 640 pixels: a design unit is two pixels,
the origin the lower left corner.
"""
import json
import os
import plistlib
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dialog_pixels import Shot, hex8  # noqa: E402
from sine_wav import read_stereo_capture  # noqa: E402

SOURCE = os.environ["UPGRADE_SOURCE"]
HOME = json.loads(os.environ["UPGRADE_HOME"])
CONTENT = os.path.join(SOURCE, "content")
SCALE = 2
WIDTH, HEIGHT = 480, 320


def registry():
    names = {}
    for header in ("MenuNames.h", "ServiceNames.h"):
        text = open(os.path.join(SOURCE, "game", "names", header)).read()
        for constant, value in re.findall(r'TEXT\((\w+),[\s\\]*"((?:[^"\\]|\\.)*)"', text):
            names[constant] = value
        for constant, other in re.findall(r'SAME\((\w+),\s*(\w+)', text):
            if other in names:
                names[constant] = names[other]
    return names


N = registry()


def objects(path):
    return {o["id"]: o for o in json.load(open(os.path.join(CONTENT, path)))["objects"] if "id" in o}


SCENE = objects("scenes/Upgrade.json")
CARD = objects("resources/Widgets/UpgradeCard.json")
PIP = objects("resources/Widgets/UpgradePip.json")
GEAR = objects("resources/Widgets/GearCard.json")
MENU = objects("scenes/Menu.json")
ART = {i["name"]: i for i in json.load(open(os.path.join(CONTENT, "art/upgrade.json")))["images"]}
ART.update({i["name"]: i for i in json.load(open(os.path.join(CONTENT, "art/loadout.json")))["images"]})
# The documents the run reads: the game's, or the downloaded copies a bad-input run gives.
ITEMS = json.load(open(os.environ.get("UPGRADE_ITEMS") or os.path.join(CONTENT, "config/items.json")))
RANKS = json.load(open(os.environ.get("UPGRADE_RANKS") or os.path.join(CONTENT, "config/ranks.json")))


def named(objs, name, under=None):
    """The one object of the name (below the named parent, when given)."""
    found = [k for k, o in objs.items() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name and
             (under is None or objs[k + "T"]["fields"].get("m_Father") == "@" + named(objs, under) + "T")]
    assert len(found) == 1, (name, found)
    return found[0]


def script_of(objs, behaviour):
    return objs[behaviour["fields"]["m_Script"][1:]]["fields"]["m_ClassName"]


def behaviour(objs, key, cls):
    for ref in objs[key]["fields"]["m_Component"]:
        component = objs[ref["component"][1:]]
        if component["class"] == "MonoBehaviour" and script_of(objs, component) == cls:
            return component
    return None


def anchor_point(anchor):
    """A camera anchor's point of the visible area: 0 upper left ... 8 lower right."""
    return ((0, WIDTH / 2, WIDTH)[anchor % 3], (HEIGHT, HEIGHT / 2, 0)[anchor // 3])


def world(objs, key):
    """A scene object's design point: its transforms' local places summed, a camera anchor's object placed at its
    anchor point and offset."""
    x = y = 0
    while key is not None:
        t = objs[key + "T"]["fields"]
        anchor = behaviour(objs, key, "sp2dCameraAnchor")
        if anchor is not None and anchor["fields"].get("m_Enabled", True):
            ax, ay = anchor_point(anchor["fields"]["anchor"])
            x, y = x + ax + anchor["fields"]["offset"]["x"], y + ay + anchor["fields"]["offset"]["y"]
        else:
            x, y = x + t["m_LocalPosition"]["x"], y + t["m_LocalPosition"]["y"]
        key = t["m_Father"][1:-1] if "m_Father" in t else None
    return x, y


def picture(objs, key):
    """The art of an object's sprite: its collection's sprite at the sprite's index."""
    sprite = next(objs[r["component"][1:]] for r in objs[key]["fields"]["m_Component"]
                  if objs[r["component"][1:]]["class"] == "MonoBehaviour" and "spriteIndex" in
                  objs[r["component"][1:]]["fields"])
    collection = objs[sprite["fields"]["sourceCollection"][1:]]["spriteCollection"]
    return ART[collection["sprites"][sprite["fields"]["spriteIndex"]]["name"]]


def colour(objs, key):
    return hex8(picture(objs, key)["background"])


def inside(objs, key):
    """A point of an object's picture clear of its outline and its label: 3 units in from its upper left corner."""
    x, y = world(objs, key)
    art = picture(objs, key)
    return x - art["width"] / 2 + 3, y + art["height"] / 2 - 3


# The cards' places: the screen gives card k the anchor offset (45, -20 - 40 k) from its prefab's anchor point.
CARD_ITEMS = [N["kItemCapacity"], N["kItemUpgradeA"], N["kItemUpgradeB"]]
CARD_ANCHOR = anchor_point(behaviour(CARD, "ucRoot", "sp2dCameraAnchor")["fields"]["anchor"])
CARDS = [(CARD_ANCHOR[0] + 45, CARD_ANCHOR[1] + y) for y in (-20, -60, -100)]
# The gear cards: at the anchor offsets -80, 0 and 80 and 30 up from the prefab's anchor point.
GEAR_ITEMS = [N["GearItemA"], N["GearItemB"], N["GearItemC"]]
GEAR_ANCHOR = anchor_point(behaviour(GEAR, "gcRoot", "sp2dCameraAnchor")["fields"]["anchor"])
GEARS = [(GEAR_ANCHOR[0] + x, GEAR_ANCHOR[1] + 30) for x in (-80, 0, 80)]
MARKER = named(SCENE, N["SelectionMarkerName"])
MARKER_ANCHOR = behaviour(SCENE, MARKER, "sp2dCameraAnchor")["fields"]


def marker_place(x_offset):
    ax, ay = anchor_point(MARKER_ANCHOR["anchor"])
    return ax + x_offset, ay + MARKER_ANCHOR["offset"]["y"]


def levels(item):
    return ITEMS[item].get(N["kCfgLevels"], [])


def cap(item, rank):
    """The catalogue's cap: the highest level number of the entries that the rank itself allows."""
    return max([e.get(N["kLevelNumber"], 0) for e in levels(item) if e.get(N["kRequiredRank"], 0) == rank] + [0])


def price(item, level):
    entries = levels(item)
    return entries[level].get(N["kLevelPrice"], 0) if 0 <= level < len(entries) else 0


def expected_pips(level, top):
    return "".join("F" if i < level else ("O" if i < top else "-") for i in range(20))


def local(objs, key):
    p = objs[key + "T"]["fields"]["m_LocalPosition"]
    return p["x"], p["y"]


def places():
    link = named(MENU, "UpgradeButton")
    return {"menu_link": world(MENU, link),
            "tab_b": world(SCENE, named(SCENE, N["TabBOffName"])),
            "gear_b": GEARS[1], "gear_c": GEARS[2],
            "buy": world(SCENE, named(SCENE, N["BuyButtonName"], N["UpgradeDetailPanelName"])),
            "back": world(SCENE, named(SCENE, "BackButton")),
            # The capacity card's buy button: the card's place and the button's below its root.
            "card_buy": tuple(c + p for c, p in zip(CARDS[0], local(CARD, named(CARD, N["CardBuyButtonName"]))))}


def point(name):
    x, y = places()[name]
    # The menu is laid out on 960 x 640 units; the upgrade screen on its 480 x 320 design screen.
    if name == "menu_link":
        x, y = x / 2, y / 2
    print(int(x), int(HEIGHT - y))


class Screen:
    """A screenshot read in design units (the pixel at a design point's lower left)."""

    def __init__(self, path):
        self.shot = Shot(path, WIDTH * SCALE, HEIGHT * SCALE)
        self.errors = []

    def at(self, x, y):
        return self.shot.at(int(round(x * SCALE)), int(round(y * SCALE)))

    def expect(self, what, x, y, expected, shown=True):
        got = self.at(x, y)
        near = all(abs(a - b) <= 3 for a, b in zip(got, expected))
        if near != shown:
            self.errors.append(f"{self.shot.name}: {what} at ({x}, {y}) is {got}, expected "
                               f"{'' if shown else 'not '}{expected}")


def pip_looks(screen, card):
    """The 20 pips of a card, one letter each (F filled, O open, - neither), by the colour at each pip's middle."""
    filled, opened = colour(PIP, "upFilled"), colour(PIP, "upOpen")
    looks = ""
    for i in range(20):
        got = screen.at(card[0] + 10 * i - 169, card[1] - 33)
        looks += "F" if max(abs(a - b) for a, b in zip(got, filled)) <= 3 else (
            "O" if max(abs(a - b) for a, b in zip(got, opened)) <= 3 else "-")
    return looks


def detail_pips(screen):
    on = colour(SCENE, named(SCENE, N["LevelPipPrefix"] + "1"))
    return "".join("1" if max(abs(a - b) for a, b in zip(
        screen.at(*world(SCENE, named(SCENE, N["LevelPipPrefix"] + str(i)))), on)) <= 3 else "0"
        for i in range(1, 6))


def check_header(screen, errors):
    rank, points = HOME[N["kPrefRank"]], HOME[N["PlayerXpKey"]]
    bar = named(SCENE, N["XpBarName"])
    x, y = world(SCENE, bar)
    needed = RANKS[rank][N["kRankPointsNeeded"]]
    width = points / needed * 193
    # The bar grows right from its left end: its colour two units inside the computed right end, none two beyond.
    screen.expect("the experience bar", x + width - 2, y, colour(SCENE, bar))
    screen.expect("the experience bar's end", x + width + 2, y, colour(SCENE, bar), shown=False)


def check_cards(screen, rank):
    for item, card in zip(CARD_ITEMS, CARDS):
        got = pip_looks(screen, card)
        want = expected_pips(HOME[item], cap(item, rank))
        if got != want:
            screen.errors.append(f"{screen.shot.name}: {item}'s pips at {card} are {got}, expected {want}")


def check_gears(screen, selected, stored):
    frame = colour(GEAR, "gcFrame")
    ring = colour(GEAR, "gcSelected")
    for k, (item, place) in enumerate(zip(GEAR_ITEMS, GEARS)):
        x, y = place
        screen.expect(f"{item}'s frame", x + 22, y, frame)
        # The selected frame's ring, 29 from the middle, only round the selected card.
        screen.expect(f"{item}'s selected ring", x + 29, y, ring, shown=(k == selected))
        icon = hex8(ART[[N["GearASpriteName"], N["GearBSpriteName"], N["GearCSpriteName"]][k]]["background"])
        screen.expect(f"{item}'s icon", x + 8, y - 6, icon)
    marker = named(SCENE, N["SelectionMarkerName"])
    screen.expect("the selection marker", *marker_place((-81, 0, 81)[selected]), colour(SCENE, marker))
    for other in {0, 1, 2} - {selected}:
        screen.expect("no selection marker", *marker_place((-81, 0, 81)[other]), colour(SCENE, marker), shown=False)
    level = stored[GEAR_ITEMS[selected]]
    want = "".join("1" if i <= level else "0" for i in range(1, 6))
    if detail_pips(screen) != want:
        screen.errors.append(f"{screen.shot.name}: the detail pips are {detail_pips(screen)}, expected {want}")
    buy = named(SCENE, N["BuyButtonName"], N["UpgradeDetailPanelName"])
    top = level >= 5
    screen.expect("the buy button", *inside(SCENE, buy), colour(SCENE, buy), shown=not top)
    locked = named(SCENE, N["BuyButtonLockedName"])
    screen.expect("the locked buy button", *inside(SCENE, locked), colour(SCENE, locked), shown=False)
    screen.expect("the max mark", *inside(SCENE, named(SCENE, N["MaxLevelMarkName"])),
                  colour(SCENE, named(SCENE, N["MaxLevelMarkName"])), shown=top)


def balance_changes(path):
    changes = []
    for line in open(path):
        entry = json.loads(line)
        if entry["path"] == "/api/" + N["kPathChangeBalance"]:
            changes.append((entry["status"], int(entry["values"].get(N["kFieldAmount"]))))
    return changes


def added_sound(run, reference, frame_seconds, first_frame, last_frame, tail_seconds):
    """What the run's mix adds to the reference road's between the two frames: its length (s) and the frequency of
    its last tail_seconds from their zero crossings; the mixes must be the same samples before."""
    mixed = read_stereo_capture(os.path.join(run, "run.wav"))[0]
    plain = read_stereo_capture(os.path.join(reference, "run.wav"))[0]
    start, end = int(first_frame * frame_seconds * 44100), int(last_frame * frame_seconds * 44100)
    assert mixed[:start] == plain[:start], "the mixes differ before the purchase"
    diff = [a - b for a, b in zip(mixed[start:end], plain[start:end])]
    loud = [i for i, v in enumerate(diff) if abs(v) > 2000]
    if not loud:
        return 0, 0
    first, last = loud[0], loud[-1]
    tail = diff[max(first, last - int(tail_seconds * 44100)):last + 1]
    crossings = sum(1 for a, b in zip(tail, tail[1:]) if (a < 0) != (b < 0))
    return (last - first) / 44100, crossings / 2 / (len(tail) / 44100)


def check(run, reference, frame_seconds):
    shot = lambda name: Screen(os.path.join(run, name + ".png"))  # noqa: E731
    screens = {name: shot(name) for name in ("cards", "gear_a", "gear_b", "bought", "gear_c", "menu")}
    # The back button's road: the menu's camera clears the screen again (a corner clear of the menu's parts), which
    # the upgrade screen's camera did before.
    menu_colour = tuple(round(MENU["cameraC"]["fields"]["m_BackGroundColor"][k] * 255) for k in "rgb")
    screen_colour = tuple(round(SCENE["cameraC"]["fields"]["m_BackGroundColor"][k] * 255) for k in "rgb")
    assert menu_colour != screen_colour, "the menu and the screen clear to the same colour"
    screens["gear_c"].expect("the upgrade screen's clear colour", 2, 2, screen_colour)
    screens["menu"].expect("the menu's clear colour", 2, 2, menu_colour)
    rank = HOME[N["kPrefRank"]]
    cards = screens["cards"]
    check_header(cards, cards.errors)
    check_cards(cards, rank)
    # Tab A in front: no gear card drawn where the gear cards stand.
    cards.expect("no gear card on tab A", GEARS[0][0] + 22, GEARS[0][1], colour(GEAR, "gcFrame"), shown=False)
    stored = dict(HOME)
    check_gears(screens["gear_a"], 0, stored)
    # Tab B in front: no upgrade card's pips.
    if pip_looks(screens["gear_a"], CARDS[0]) != "-" * 20:
        screens["gear_a"].errors.append("tab B shows an upgrade card's pips")
    check_gears(screens["gear_b"], 1, stored)
    bought_item = GEAR_ITEMS[1]
    cost = price(bought_item, stored[bought_item])
    stored[bought_item] += 1
    check_gears(screens["bought"], 1, stored)
    check_gears(screens["gear_c"], 2, stored)
    # The tap on the capacity card's buy button bought its next level in the soft currency: stored at once, no
    # request, and neither of the card's callbacks, so its pips stay as the screen's start drew them (checked above).
    soft_item = CARD_ITEMS[0]
    soft_cost = price(soft_item, HOME[soft_item])
    assert ITEMS[soft_item][N["kItemCurrency"]] == N["kPrefCommonCurrency"], "the capacity is not soft"
    # The two titles differ: A's and B's, each drawn in the title's box.
    title = world(SCENE, named(SCENE, N["ItemTitleTextName"]))
    box = [int(v * SCALE) for v in (title[0] - 60, title[0] + 60, title[1] - 8, title[1] + 8)]
    inks = [screens[n].shot.ink(*box) for n in ("gear_a", "gear_b")]
    if not all(inks) or inks[0] == inks[1]:
        screens["gear_b"].errors.append(f"the detail titles' ink is {inks}: expected two different titles")
    errors = [e for s in screens.values() for e in s.errors]

    # The requests: the sign-in's merge sends the home's premium, the purchase that less the level's price.
    premium = HOME[N["kPrefPremiumCurrency"]]
    assert ITEMS[bought_item][N["kItemCurrency"]] == N["kPrefPremiumCurrency"], "the gear item is not premium"
    changes = balance_changes(os.path.join(run, "requests.log"))
    if changes[-1:] != [(200, premium - cost)] or (200, premium) not in changes:
        errors.append(f"the balance changes are {changes}, expected the merge's {premium} and {premium - cost} last")
    # The store's text (written leniently: bare True and False) read member by member.
    config = plistlib.load(open(os.path.join(run, "prefs.plist"), "rb"))[N["kPrefsStoreKeyPrefix"] + N["kConfigFolder"]]
    def stored_int(member):
        found = re.search(r'"%s":(-?[0-9]+)' % re.escape(member), config)
        return int(found.group(1)) if found else None
    for item in GEAR_ITEMS:
        if stored_int(item) != stored[item]:
            errors.append(f"the stored {item} is {stored_int(item)}, expected {stored[item]}")
    if stored_int(soft_item) != HOME[soft_item] + 1:
        errors.append(f"the stored {soft_item} is {stored_int(soft_item)}, expected {HOME[soft_item] + 1}")
    if stored_int(N["kPrefCommonCurrency"]) != HOME[N["kPrefCommonCurrency"]] - soft_cost:
        errors.append(f"the stored soft balance is {stored_int(N['kPrefCommonCurrency'])}, expected "
                      f"{HOME[N['kPrefCommonCurrency']] - soft_cost}")
    if stored_int(N["kPrefPremiumCurrency"]) != premium - cost:
        errors.append(f"the stored premium is {stored_int(N['kPrefPremiumCurrency'])}, expected {premium - cost}")
    # What the buy tap adds to the reference road's mix (the tap on frames 180 to 182, the answer within the frame
    # on virtual time, the mix a few buffers ahead; the next tap, at frame 210, clicks on both roads): the button's
    # click, then the purchase's sound, a square wave sweeping up between the frequencies content/sounds/menus.json
    # gives it, which alone sounds at the end, above the click's.
    sounds = {s["name"]: s for s in json.load(open(os.path.join(CONTENT, "sounds/menus.json")))["sounds"]}
    purchase = sounds[N["SoundPathPrefix"] + N["PurchaseSoundName"]]
    click = sounds[N["SoundPathPrefix"] + N["ClickSoundName"]]
    low, high = purchase["voices"][0]["frequency"], purchase["voices"][0]["sweepTo"]
    length, frequency = added_sound(run, reference, float(frame_seconds), 175, 205, 0.04)
    if not (purchase["duration"] * 0.9 <= length <= (purchase["duration"] + click["duration"]) * 1.1 and
            click["voices"][0]["frequency"] * 1.15 <= frequency <= high * 1.1):
        errors.append(f"the added sound lasts {length:.3f} s and ends at {frequency:.0f} Hz, expected the click and "
                      f"the purchase's {purchase['duration']} s sweeping from {low} to {high} Hz")
    for error in errors:
        print(error)
    return not errors


def check_bad(run):
    screens = {name: Screen(os.path.join(run, name + ".png")) for name in ("cards", "gear_a", "gear_c")}
    cards = screens["cards"]
    check_cards(cards, HOME[N["kPrefRank"]])
    # The rank past the table's end reads 0 points needed, so the bar's width is 120 / 0 x 193, infinite. The sliced
    # sprite then draws no more than its two fixed borders at its left end: nothing of it anywhere right of them.
    rank = HOME[N["kPrefRank"]]
    assert rank >= len(RANKS), "the bad run's rank table is not shorter than its rank"
    bar = named(SCENE, N["XpBarName"])
    x, y = world(SCENE, bar)
    bar_colour = colour(SCENE, bar)
    borders = picture(SCENE, bar)["width"] * 0.4
    cards.expect("the bar's left end", x + 2, y, bar_colour)
    for right in range(int(x + borders + 2), WIDTH):
        cards.expect("nothing of the bar", right, y, bar_colour, shown=False)
    check_gears(screens["gear_a"], 0, HOME)
    check_gears(screens["gear_c"], 2, HOME)
    errors = [e for s in screens.values() for e in s.errors]
    for error in errors:
        print(error)
    return not errors


if __name__ == "__main__":
    if sys.argv[1] == "point":
        point(sys.argv[2])
    elif sys.argv[1] == "check":
        sys.exit(0 if check(*sys.argv[2:5]) else 1)
    elif sys.argv[1] == "name":
        print(N[sys.argv[2]])
    elif sys.argv[1] == "check_cards":
        screen = Screen(os.path.join(sys.argv[2], "cards.png"))
        check_cards(screen, HOME[N["kPrefRank"]])
        print("\n".join(screen.errors))
        sys.exit(1 if screen.errors else 0)
    elif sys.argv[1] == "check_bad":
        sys.exit(0 if check_bad(sys.argv[2]) else 1)
