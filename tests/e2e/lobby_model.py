"""Where the lobby draws and what it holds, from the scene's and prefabs' descriptions, the art, the items document
and the run's profile (LOBBY_PROFILE names one of PROFILES), for tests/e2e/lobby_screen.sh.

  lobby_model.py store_profile DATABASE   writes the profile into the stand-in's store for its one player account
  lobby_model.py point NAME               the touch point (480 x 320, y from the top) of a place the run taps
  lobby_model.py check RUN                the run's screenshots, requests and analytics uploads against the model
  lobby_model.py check_bad RUN            the bad input's run (the profile "fifty")
  lobby_model.py check_refused RUN        the run whose save the stand-in refuses
  lobby_model.py check_shop RUN           the shop's timers and purchase, the selection panel's cards, the fight
  lobby_model.py check_looks RUN          the selection panel's middle cards of the first two rows (profiles "looks"
                                          and "locked")

The lobby's toolkit camera fits its 480 x 320 design screen to the 960 x 640 pixels: a design unit is two pixels,
the origin the lower left corner. The menu is laid out on 960 x 640 units.
"""
import hashlib
import json
import math
import os
import re
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from baked_text import BakedFont  # noqa: E402
from dialog_pixels import Shot  # noqa: E402

SOURCE = os.environ["LOBBY_SOURCE"]
CONTENT = os.path.join(SOURCE, "content")
SCALE = 2
WIDTH, HEIGHT = 480, 320


def registry():
    names = {}
    for header in ("MenuNames.h", "ServiceNames.h"):
        text = open(os.path.join(SOURCE, "game", "names", header)).read()
        for constant, value in re.findall(r'TEXT\((\w+),[\s\\]*"((?:[^"\\]|\\.)*)"', text):
            names[constant] = value
        for _ in range(3):
            for constant, other in re.findall(r'SAME\((\w+),\s*(\w+)', text):
                if other in names:
                    names[constant] = names[other]
    return names


N = registry()


def objects(path):
    return {o["id"]: o for o in json.load(open(os.path.join(CONTENT, path)))["objects"] if "id" in o}


SCENE = objects("scenes/Lobby.json")
STAT_ROW = objects("resources/Widgets/StatRow.json")
ENTRY = objects("resources/Widgets/RosterEntry.json")
CARD = objects("resources/Widgets/SlotValueCard.json")
PANEL = objects("resources/Widgets/SelectionPanel.json")
SHOP_BUTTON = objects("resources/Widgets/ShopItemButton.json")
ICON = objects("resources/Widgets/RosterSlotIcon.json")
MENU = objects("scenes/Menu.json")
ART = {i["name"]: i for i in json.load(open(os.path.join(CONTENT, "art/lobby.json")))["images"]}
ITEMS = json.load(open(os.path.join(CONTENT, "config/items.json")))

# The stand-in's clock, 2030-01-01T00:00:00Z, in seconds since 1970: the timed items run out after it.
CLOCK = 1893456000
# The run's profiles: the levels and values, and the roster entries (A, B and C levels, named values).
PROFILES = {
    "three": {"level1": 1, "level2": 1, "level3": 2, "level4": 3, "value5": 37, "value6": 2, "value7": 180,
              "value8": 5,
              "entries": [{"a": 1, "b": 2, "c": 0, "values": [("ability_throw", 1), ("slot_value_2", 1)]},
                          {"a": 0, "b": 0, "c": 3, "values": [("slot_value_5", 2)]},
                          {"a": 2, "b": 1, "c": 1, "values": [("ability_drop", 1), ("slot_value_9", 0),
                                                              ("ability_hopper", 2)]}],
              "timed": [("boost_shield", CLOCK + 600), ("boost_health", CLOCK + 900), ("boost_shield", CLOCK + 1200)]},
    # Bad input: fifty entries, a player level past the level table (and the tiers), negative experience, a value
    # name of 64 KB and names outside the sprite table.
    "fifty": {"level1": 6, "level2": 0, "level3": 0, "level4": 0, "value5": 3, "value6": 0, "value7": -40,
              "value8": 0,
              "entries": [{"a": i % 3, "b": i % 2, "c": 0,
                           "values": [("w" * 65536, 1), ("no_such_value", 2)] if i == 1 else
                           [(N["SlotValueName%d" % (1 + i % 9)], i % 3)]} for i in range(50)],
              "timed": []},
}
# The shop's run: the first profile with two of the shop's timed items, the first ending 90 s after the clock and
# the second 3607 s after it, seven seconds past the rebuy threshold.
PROFILES["shop"] = dict(PROFILES["three"], timed=[(N["ShopItemName1"], CLOCK + 90), (N["ShopItemName2"], CLOCK + 3607)])
# The cards' other looks: at tier 1 entry 0's second slot holds slot value 7 of kind 1 (price 14) and the other
# entries both of slot value 1's kind-1 room (count 2) and stat levels that leave 8 points: the first row's middle card
# is affordable but used up, the second's (price 40) too dear. At tier 2 neither value has a kind-1 entry: both
# locked.
PROFILES["looks"] = dict(PROFILES["three"], level1=1, level4=0, timed=[],
                         entries=[{"a": 0, "b": 0, "c": 0, "values": [("ability_throw", 1), ("slot_value_7", 1)]},
                                  {"a": 4, "b": 0, "c": 0, "values": [("slot_value_1", 1)]},
                                  {"a": 0, "b": 0, "c": 0, "values": [("slot_value_1", 1), ("ability_seeker", 3)]}])
PROFILES["locked"] = dict(PROFILES["three"], level1=2, timed=[])
# The player's date moves a thirtieth of a second a frame on the virtual clock, whatever the frame clock (the
# buttons tick once a second of game time, every twenty frames of 0.05 s).
DATE_PER_FRAME = 1.0 / 30
PROFILE = PROFILES[os.environ.get("LOBBY_PROFILE", "three")]


def entries_json(profile):
    return [{"tag": 0, "value_a": e["a"], "value_b": e["b"], "value_c": e["c"],
             "values": [{"name": n, "value": v} for n, v in e["values"]]} for e in profile["entries"]]


def store_profile(database):
    db = sqlite3.connect(database)
    (account,), = db.execute("SELECT id FROM accounts WHERE roster = 0").fetchall()
    p = PROFILE
    db.execute("INSERT OR REPLACE INTO profiles (account, level1, level2, level3, level4, value5, value6, value7, "
               "value8, entries) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               (account, p["level1"], p["level2"], p["level3"], p["level4"], p["value5"], p["value6"], p["value7"],
                p["value8"], json.dumps(entries_json(p))))
    db.execute("DELETE FROM timed_items WHERE account = ?", (account,))
    for position, (name, expiry) in enumerate(p["timed"]):
        db.execute("INSERT INTO timed_items (account, position, name, expiry) VALUES (?, ?, ?, ?)",
                   (account, position, name, expiry))
    db.commit()


def named(objs, name):
    found = [k for k, o in objs.items() if o["class"] == "GameObject" and o["fields"]["m_Name"] == name]
    assert len(found) == 1, (name, found)
    return found[0]


def local(objs, key):
    p = objs[key + "T"]["fields"]["m_LocalPosition"]
    return p["x"], p["y"]


def world(objs, key):
    """A scene object's design point: its transforms' local places summed (the lobby's anchors sit on made copies
    only)."""
    x = y = 0
    while key is not None:
        t = objs[key + "T"]["fields"]
        x, y = x + t["m_LocalPosition"]["x"], y + t["m_LocalPosition"]["y"]
        key = t["m_Father"][1:-1] if "m_Father" in t else None
    return x, y


def picture(objs, key, collection):
    """The picture a part's sprite shows: its index in the collection's sprite list."""
    index = objs[key + "S"]["fields"]["spriteIndex"]
    return objs[collection + "C"]["fields"]["spriteCollection"]["sprites"][index]["image"][4:-4]


def colour(name):
    text = ART[name]["background"]
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


# The screen's rules: the roster entry i at (142, 156 - 63 i), the stat row i at (404, 156 - 62 i).
ROSTER_X, ROWS_TOP, ROSTER_STEP, STAT_X, STAT_STEP = 142, 156, 63, 404, 62
ICON_STEP = 55


def entry_place(i):
    return ROSTER_X, ROWS_TOP - ROSTER_STEP * i


def stat_place(i):
    return STAT_X, ROWS_TOP - STAT_STEP * i


def icon_place(entry, k):
    ax, ay = local(ENTRY, "lreIconAnchor")
    ex, ey = entry_place(entry)
    return ex + ax + ICON_STEP * k, ey + ay


def places():
    menu_x, menu_y = world(MENU, named(MENU, "RankButton"))
    up_x, up_y = local(STAT_ROW, "lsrUp")
    back = world(SCENE, named(SCENE, "BackButton"))
    ex, ey = entry_place(2)
    # The entry's right end, beside its icons: the card's own touch box.
    right = ex + ART["lobby_entry_selected_a"]["width"] / 2 - 10
    return {"rank_button": (menu_x / 2, menu_y / 2),
            "tab_b": world(SCENE, named(SCENE, N["LobbyTabLook8"])),
            "entry_2": (right, ey),
            "raise": (stat_place(0)[0] + up_x, stat_place(0)[1] + up_y),
            "back": back,
            "shop_2": (255, 205),
            "buy": world(SCENE, named(SCENE, "BuyButton")),
            "slot_icon": icon_place(0, 1),
            "choose": card_place(0, 1, "lsvChoose"),
            "fight": world(SCENE, named(SCENE, "FightButton"))}


def point(name):
    x, y = places()[name]
    print(int(x), int(HEIGHT - y))


def main():
    command = sys.argv[1]
    if command == "store_profile":
        store_profile(sys.argv[2])
    elif command == "point":
        point(sys.argv[2])
    elif command in ("check", "check_bad", "check_refused", "check_shop", "check_looks"):
        errors = {"check": check, "check_bad": check_bad, "check_refused": check_refused,
                  "check_shop": check_shop, "check_looks": check_looks}[command](*sys.argv[2:])
        for e in errors:
            print(e)
        sys.exit(1 if errors else 0)
    else:
        sys.exit("unknown command " + command)


# The budget's rule: its level's value, less each entry's stat levels' prices that still fit, less each named value's
# price at the profile's tier (never below 0).
def stat_price(item, level):
    levels = ITEMS[item]["levels"]
    return levels[level]["price"] if 0 <= level < len(levels) else None


def named_price(profile, name, kind):
    tier = ITEMS[N["SlotValueTableKey"]][N["SlotValueLevelsKey"]][profile["level1"]]
    return tier.get(name, {}).get(N["SlotValueKindPrefix"] + str(kind), {}).get("price", 0)


SLOT_ITEMS = [N["SlotItemAName"], N["SlotItemBName"], N["SlotItemCName"]]


def budget(profile):
    top = float(ITEMS[N["kCfgBudget"]]["levels"][profile["level4"]]["value"])
    points = top
    for e in profile["entries"]:
        for item, level in zip(SLOT_ITEMS, (e["a"], e["b"], e["c"])):
            if points >= stat_price(item, level):
                points -= stat_price(item, level)
        for name, kind in e["values"]:
            points = max(points - named_price(profile, name, kind), 0.0)
    return points, top


def raised(profile, entry, item_index):
    """The profile after a raise of the entry's stat, as the budget allows it, and the points left."""
    p = json.loads(json.dumps(profile))
    points, top = budget(profile)
    e = p["entries"][entry]
    key = "abc"[item_index]
    item = SLOT_ITEMS[item_index]
    level = e[key]
    nxt = stat_price(item, level + 1)
    if nxt is not None and points + stat_price(item, level) >= nxt:
        points = min(points + stat_price(item, level), top) - nxt
        e[key] = level + 1
    return p, points


class Screen:
    """A screenshot read in design units (the pixel at a design point's lower left)."""

    def __init__(self, path):
        self.shot = Shot(path, WIDTH * SCALE, HEIGHT * SCALE)
        self.errors = []

    def at(self, x, y):
        return self.shot.at(int(round(x * SCALE)), int(round(y * SCALE)))

    def expect(self, what, x, y, expected, shown=True):
        got = self.at(x, y)
        same = all(abs(a - b) <= 3 for a, b in zip(got, expected))
        if same != shown:
            self.errors.append(f"{self.shot.name}: {what} at {x:.1f}, {y:.1f}: {got}, expected "
                               f"{'' if shown else 'not '}{expected}")


def art_of(objs, key, collection):
    return colour(picture(objs, key, collection))


def check_entries(screen, profile, selected):
    for i, e in enumerate(profile["entries"]):
        ex, ey = entry_place(i)
        card = colour("lobby_entry_selected_a" if i == selected else "lobby_entry_unselected_c")
        screen.expect(f"entry {i}'s card", ex + 30, ey + 24, card)
        side = colour("lobby_entry_selected_f" if i == selected else "lobby_entry_unselected_e")
        sx, sy = local(ENTRY, "lreSelectedF")
        screen.expect(f"entry {i}'s side look", ex + sx, ey + sy - 10, side)
        if i < 3:
            lx, ly = local(ENTRY, "lreIndex%d" % i)
            screen.expect(f"entry {i}'s index look", ex + lx - 5, ey + ly - 5, colour("lobby_entry_index_%d" % i))
        for k, (name, kind) in enumerate(e["values"]):
            ix, iy = icon_place(i, k)
            # A value's sprite by the table of names; a name outside it shows the collection's first sprite.
            slot_names = {N["SlotValueName%d" % n]: N["SlotValueSprite%d" % n] for n in range(1, 10)}
            screen.expect(f"entry {i}'s icon {k} ({name})", ix - 15, iy + 4,
                          colour(slot_names.get(name, "lobby_slot_empty")))
            for mark in range(3):
                mx, my = local(ICON, "lsiKind%d" % mark)
                screen.expect(f"entry {i}'s icon {k} kind mark {mark}", ix + mx, iy + my,
                              colour("lobby_slot_kind_%d" % mark), shown=(mark == kind))


def check_rows(screen, profile, entry, points):
    """The three stat rows for the entry: the item's icon, the lower button or no-previous mark, the raise button or
    the cannot-afford or top mark, as the rows' rule gives them from the levels and the points left."""
    e = profile["entries"][entry]
    for i, (item, level) in enumerate(zip(SLOT_ITEMS, (e["a"], e["b"], e["c"]))):
        rx, ry = stat_place(i)
        third = i == 2
        icon = ["lobby_stat_icon_a", "lobby_stat_icon_b", None][i]
        ix, iy = local(STAT_ROW, "lsrIconA")
        if icon:
            screen.expect(f"row {i}'s icon", rx + ix - 8, ry + iy - 8, colour(icon))
        else:
            screen.expect(f"row {i}'s no icon", rx + ix - 8, ry + iy - 8, colour("lobby_stat_back"))
        dx, dy = local(STAT_ROW, "lsrDown")
        if stat_price(item, level - 1) is not None and level > 0:
            down = "lobby_stat_down_c" if third else "lobby_stat_down"
        else:
            down = "lobby_stat_no_previous"
        screen.expect(f"row {i}'s lower side (level {level})", rx + dx - 5, ry + dy - 5, colour(down))
        ux, uy = local(STAT_ROW, "lsrUp")
        nxt = stat_price(item, level + 1)
        if nxt is None:
            up = "lobby_stat_max"
        elif points < nxt:
            up = "lobby_stat_cannot_afford_c" if third else "lobby_stat_cannot_afford"
        else:
            up = "lobby_stat_up_c" if third else "lobby_stat_up"
        screen.expect(f"row {i}'s raise side (level {level}, {points} points)", rx + ux - 5, ry + uy - 5, colour(up))


def check_tab(screen, shown):
    for tab, (on, off) in {"A": (1, 2), "B": (7, 8), "C": (5, 6), "D": (3, 4)}.items():
        x, y = world(SCENE, named(SCENE, N["LobbyTabLook%d" % on]))
        look = "lobby_tab_%s_%s" % (tab.lower(), "on" if tab == shown else "off")
        screen.expect(f"tab {tab}'s look", x - 20, y - 6, colour(look))


def check_bar(screen, name, key, width, pic):
    x, y = world(SCENE, named(SCENE, name))
    screen.expect(f"{name}'s inside", x + width - 3, y, colour(pic))
    screen.expect(f"{name}'s outside", x + width + 3, y, colour(pic), shown=False)


def xp_width(profile):
    levels = ITEMS[N["PlayerLevelItemName"]]["levels"]
    level = levels[profile["level1"]]
    base = max(level[N["LevelXpStartField"]] - 1, 0)
    span = level[N["LevelXpEndField"]] - base + 1
    return (profile["value7"] - base) / span * 193


def check_bad(run):
    """The fifty entries' run: the lobby comes up and leaves by back, saving all fifty entries as they were (the
    64 KB name with them) and reporting three records an entry and one a named value."""
    errors = []
    first = Screen(os.path.join(run, "lobby.png"))
    # The entries on the screen: the first three rows (the others lie below its lower edge).
    for i in range(3):
        ex, ey = entry_place(i)
        card = colour("lobby_entry_selected_a" if i == 0 else "lobby_entry_unselected_c")
        first.expect(f"entry {i}'s card", ex + 30, ey + 24, card)
    errors += first.errors
    stored = [r for r in json.load(open(os.path.join(run, "profiles.json"))) if r["entries"] != "[]"]
    if len(stored) != 1 or json.loads(stored[0]["entries"]) != entries_json(PROFILE):
        errors.append("the stored profile is not the fifty entries as they were")
    rows = [json.loads(r["event"]) for r in json.load(open(os.path.join(run, "events.json")))
            if r["collection"] == N["AnalyticsEventTypeProfileStats"]]
    count = sum(3 + len(e["values"]) for e in PROFILE["entries"])
    if len(rows) != 1 or len(json.loads(rows[0].get(N["AnalyticsItemsKey"], "[]"))) != count:
        errors.append(f"event {N['AnalyticsEventTypeProfileStats']}: {len(rows)} uploads, {count} records expected")
    return errors


def records_of(profile):
    """Event 8's records of a profile: per entry the B, C and A slot records with their level prices, then each
    named value with its price at the profile's tier."""
    records = []
    for i, e in enumerate(profile["entries"]):
        for kind, item, level in ((N["LoadoutKindSlotB"], SLOT_ITEMS[1], e["b"]),
                                  (N["LoadoutKindSlotC"], SLOT_ITEMS[2], e["c"]),
                                  (N["LoadoutKindSlotA"], SLOT_ITEMS[0], e["a"])):
            records.append({N["RecordKindProp"]: kind, N["RecordItemProp"]: str(level), N["AnalyticsSlotKey"]: i,
                            N["RecordPriceProp"]: stat_price(item, level)})
        for name, value in e["values"]:
            records.append({N["RecordKindProp"]: N["LoadoutKindNamed"],
                            N["RecordItemProp"]: name + N["JoinText"] + str(value), N["AnalyticsSlotKey"]: i,
                            N["RecordPriceProp"]: named_price(profile, name, value)})
    return records


def check_event(run, profile, errors):
    rows = [json.loads(r["event"]) for r in json.load(open(os.path.join(run, "events.json")))
            if r["collection"] == N["AnalyticsEventTypeProfileStats"]]
    if len(rows) != 1:
        errors.append(f"{len(rows)} uploads of event {N['AnalyticsEventTypeProfileStats']}")
        return
    event = rows[0]
    if event.get(N["AnalyticsSlotKey"], "absent") is not None:
        errors.append(f"the event's slot: {event.get(N['AnalyticsSlotKey'], 'absent')}")
    records = records_of(profile)
    if json.loads(event.get(N["AnalyticsItemsKey"], "null")) != records:
        errors.append(f"the event's records: {event.get(N['AnalyticsItemsKey'])}, expected {records}")
    session = os.environ["LOBBY_SESSION"]
    digest = hashlib.sha1(session.encode()).hexdigest()
    match = event.get(N["AnalyticsMatchIdKey"], "")
    if not match.startswith(digest + N["IdJoinText"]) or session in match:
        errors.append(f"the match id {match} does not start with the session's digest {digest}")


def check_refused(run):
    errors = []
    log = open(os.path.join(run, "log")).read()
    if N["LobbySaveFailedLog"] not in log:
        errors.append("the refused save is not logged")
    elif "TavixGame.MenuScreen" in log[log.index(N["LobbySaveFailedLog"]):]:
        errors.append("the menu came after the refused save")
    paths = [json.loads(line)["path"] for line in open(os.path.join(run, "requests.log"))]
    if paths.count("/api/" + N["kPathSaveProfile"]) != 1:
        errors.append(f"requests: {paths}")
    stored = [r for r in json.load(open(os.path.join(run, "profiles.json"))) if r["entries"] != "[]"]
    if len(stored) != 1 or json.loads(stored[0]["entries"]) != entries_json(PROFILE):
        errors.append(f"the stored profile changed: {stored}")
    held, _ = raised(PROFILE, 0, 0)
    assert held != PROFILE, "the case's raise must be one the budget allows"
    check_event(run, held, errors)
    return errors


def check(run):
    profile = PROFILE
    points, top = budget(profile)
    errors = []
    first = Screen(os.path.join(run, "lobby.png"))
    check_entries(first, profile, 0)
    check_rows(first, profile, 0, points)
    check_tab(first, "A")
    check_bar(first, N["XpBarName"], "xpBar", xp_width(profile), "lobby_bar")
    check_bar(first, N["PointsBarName1"], "pointsBar1", 57 * points / top, "lobby_points_bar")
    check_bar(first, N["PointsBarName2"], "pointsBar2", 57 * points / top, "lobby_points_bar")
    tab_b = Screen(os.path.join(run, "tab_b.png"))
    check_tab(tab_b, "B")
    second = Screen(os.path.join(run, "entry_2.png"))
    check_entries(second, profile, 2)
    check_rows(second, profile, 2, points)
    after, left = raised(profile, 2, 0)
    assert after != profile, "the case's raise must be one the budget allows"
    third = Screen(os.path.join(run, "raised.png"))
    check_rows(third, after, 2, left)
    for k in (1, 2):
        check_bar(third, N["PointsBarName%d" % k], "pointsBar%d" % k, 57 * left / top, "lobby_points_bar")
    for screen in (first, tab_b, second, third):
        errors += screen.errors

    # The requests: the profile's load, then its save, and the stand-in's stored profile is the raised one.
    paths = [json.loads(line)["path"] for line in open(os.path.join(run, "requests.log"))]
    load, save = "/api/" + N["kPathLoadProfile"], "/api/" + N["kPathSaveProfile"]
    if load not in paths or save not in paths or paths.index(load) > paths.index(save) or paths.count(save) != 1:
        errors.append(f"requests: {paths}")
    stored = [r for r in json.load(open(os.path.join(run, "profiles.json"))) if r["entries"] != "[]"]
    if len(stored) != 1 or json.loads(stored[0]["entries"]) != entries_json(after):
        errors.append(f"the stored profile's entries: {stored}")

    # Event 8: no slot, the records of the saved profile, the match id from the session's digest.
    check_event(run, after, errors)
    # The menu's screen starts after the save.
    log = open(os.path.join(run, "log")).read()
    if N["LobbySaveLog"] not in log or "TavixGame.MenuScreen" not in log[log.index(N["LobbySaveLog"]):]:
        errors.append("no menu after the save")
    return errors


# The selection panel's rules: the cards of row r (values 1, 2, 7, 4, 3, 8, 6, 5) and column i at
# (97 + 143 i, 150 - 107 r); the shop's buttons at the camera's middle plus their offsets (-80 / 0 / 80, 35).
ROW_VALUES = [N["SlotValueName%d" % k] for k in (1, 2, 7, 4, 3, 8, 6, 5)]
SHOP_ITEMS = [N["ShopItemName%d" % k] for k in (1, 2, 3)]


def card_place(row, column, key):
    x, y = local(CARD, key)
    return 97 + 143 * column + x, 150 - 107 * row + y


def shop_place(k, key=None):
    x, y = (240 - 80 + 80 * k, 160 + 35)
    if key is not None:
        px, py = local(SHOP_BUTTON, key)
        x, y = x + px, y + py
    return x, y


def kind_entry(profile, name, column):
    tier = ITEMS[N["SlotValueTableKey"]][N["SlotValueLevelsKey"]][profile["level1"]]
    entry = tier.get(name, {}).get(N["SlotValueKindPrefix"] + str(column), {})
    return entry if len(entry.get("name", "")) >= 3 else None


def card_state(profile, entry_index, slot, points, row, column):
    """A card's look by the card's rule: locked, current, affordable or too dear, and whether it may be taken."""
    name = ROW_VALUES[row]
    entry = kind_entry(profile, name, column)
    if entry is None:
        return "locked"
    held_name, held_kind = profile["entries"][entry_index]["values"][slot]
    held = named_price(profile, held_name, held_kind)
    used = sum(1 for e in profile["entries"] for n, v in e["values"] if n == name and v == column)
    current = (held_name, held_kind) == (entry["name"], entry["kind"])
    affordable = entry.get("price", 0) <= held + points
    return {"current": current, "affordable": affordable, "free": entry["count"] - used}


def check_card(screen, profile, points, row, column):
    state = card_state(profile, 0, 1, points, row, column)
    what = f"card {ROW_VALUES[row]} / {column}"
    frame = card_place(row, column, "lsvFrameNormal")
    if state == "locked":
        x, y = card_place(row, column, "lsvLockedB")
        screen.expect(what + "'s locked mark", x, y, colour("card_locked_b"))
        # A locked card has no affordability look, choose button or used-up mark.
        x, y = card_place(row, column, "lsvAffordable")
        for look in ("card_affordable", "card_too_dear"):
            screen.expect(what + "'s " + look, x, y, colour(look), shown=False)
        x, y = card_place(row, column, "lsvChoose")
        screen.expect(what + "'s choose button", x + 20, y, colour("card_choose"), shown=False)
        x, y = card_place(row, column, "lsvUsedUp")
        screen.expect(what + "'s used-up mark", x + 26, y - 5, colour("card_used_up"), shown=False)
        return
    screen.expect(what + "'s frame", frame[0] + 62, frame[1] - 10,
                  colour("card_frame_current" if state["current"] else "card_frame_normal"))
    x, y = card_place(row, column, "lsvGlowA")
    screen.expect(what + "'s glow", x + 20, y, colour("card_glow_a"), shown=state["current"])
    x, y = card_place(row, column, "lsvAffordable")
    screen.expect(what + "'s affordability", x, y,
                  colour("card_affordable" if state["affordable"] else "card_too_dear"))
    x, y = card_place(row, column, "lsvChoose")
    screen.expect(what + "'s choose button", x + 20, y,
                  colour("card_choose"), shown=not state["current"] and state["affordable"] and state["free"] > 0)
    # The used-up mark over an affordable card whose room is taken; the too-dear overlay over one that costs more
    # than the slot's value and the points; the locked mark only on a locked card. The used-up mark is read inside its
    # right end below its label (its middle lies under the roster entries' column).
    x, y = card_place(row, column, "lsvUsedUp")
    screen.expect(what + "'s used-up mark", x + 26, y - 5, colour("card_used_up"),
                  shown=not state["current"] and state["affordable"] and state["free"] <= 0)
    x, y = card_place(row, column, "lsvTooDearOverlay")
    screen.expect(what + "'s too-dear overlay", x, y, colour("card_too_dear_overlay"),
                  shown=not state["current"] and not state["affordable"])
    x, y = card_place(row, column, "lsvLockedB")
    screen.expect(what + "'s locked mark", x, y, colour("card_locked_b"), shown=False)


def check_looks(run, resources):
    """The panel over entry 0's second slot: the first two rows' middle cards in the looks the profile gives them,
    and an offered card's room ("free/count") and price texts with every full glyph pixel of the card's baked font
    (RESOURCES, a dump of the built resources file) in the text's colour."""
    profile = PROFILE
    points, _ = budget(profile)
    panel = Screen(os.path.join(run, "panel.png"))
    panel.expect("the panel's backdrop", 470, 190, colour("panel_backdrop"))
    font = BakedFont(resources, os.environ["LOBBY_DATA"], CARD["lsvFont"]["fields"]["m_Name"])
    for row in (0, 1):
        check_card(panel, profile, points, row, 1)
        state, entry = card_state(profile, 0, 1, points, row, 1), kind_entry(profile, ROW_VALUES[row], 1)
        if state == "locked":
            continue
        for key, text in (("lsvRemaining", "%d%s%d" % (state["free"], N["kPathSeparator"], entry["count"])),
                          ("lsvCost", str(entry["price"]))):
            settings = CARD[key + "X"]["fields"]["settings"]
            missing = font.ink_missing(panel.shot.at, text, *card_place(row, 1, key),
                                       tuple(round(255 * settings["color"][c]) for c in "rgb"))
            if missing:
                panel.errors.append(f"card {ROW_VALUES[row]} / 1's {key[3:]} {text!r} lacks {len(missing)} glyph pixels")
    return panel.errors


def shop_marks(screen, k, remaining):
    """The button's time marks by its rule: long above the threshold, short while running, ending at and below it."""
    for key, pic, shown in (("lsbLongTime", "shop_long_time", remaining > 3600),
                            ("lsbShortTime", "shop_short_time", 0 < remaining <= 3600)):
        x, y = shop_place(k, key)
        screen.expect(f"shop button {k}'s {pic}", x, y, colour(pic), shown=shown)


# The shop button's timer text by its rule: hours, minutes and seconds of the whole seconds left, each padded to two.
def timer_text(seconds):
    total = math.floor(seconds)
    hours = total // 3600
    minutes = (total - hours * 3600) // 60
    secs = total - hours * 3600 - minutes * 60
    return N["TimeSeparatorText"].join(str(v).rjust(2, N["kPadText"]) for v in (hours, minutes, secs))


TICK_FRAMES = range(190, 250)


def check_timers(run, profile):
    """The shop buttons' timer texts in the screenshots of every frame from 190 to 249, drawn in the baked font at
    the timer's place. Each button ticks once a second of game time (every 20 frames of 0.05 s), its text the time
    left at the tick by the player's date (1/30 s a frame): between ticks the text's pixels stay as they are; at a
    tick they change exactly as the two texts' glyphs differ; every shot shows the text's full glyph pixels. The
    tick's frame within its second is the one unknown: some phase must fit every shot of both buttons."""
    errors = []
    font = BakedFont(os.path.join(run, "resources.json"), os.environ["LOBBY_DATA"],
                     SHOP_BUTTON["lsbFont"]["fields"]["m_Name"])
    settings = SHOP_BUTTON["lsbTimerX"]["fields"]["settings"]
    colour = tuple(round(255 * settings["color"][c]) for c in "rgb")
    assert settings["anchor"] == 4 and settings["scale"]["x"] == settings["scale"]["y"] == 1, settings
    shots = {f: Screen(os.path.join(run, "tick_%d.png" % f)).shot for f in TICK_FRAMES}
    at = {f: (lambda shot: lambda x, y: shot.at(x, y))(shot) for f, shot in shots.items()}
    ends = dict(profile["timed"])
    fits = []
    for k in (0, 1):
        x, y = shop_place(k, "lsbTimer")
        end = ends[SHOP_ITEMS[k]]
        _, (x0, y0, x1, y1) = font.coverage(timer_text(end - CLOCK), x, y)
        changed = {f for f in TICK_FRAMES[1:] if any(
            any(abs(a - b) > 12 for a, b in zip(at[f - 1](px, py), at[f](px, py)))
            for py in range(y0 - 1, y1 + 1) for px in range(x0 - 1, x1 + 1))}
        if len(changed) < 2:
            errors.append(f"timer {k}: its text changed at {sorted(changed)} only over frames 190 to 249")
        button = set()
        for phase in range(20):
            for late in (-1, 0, 1):
                text = {f: timer_text(end - CLOCK - (f - (f - phase) % 20 + late) * DATE_PER_FRAME)
                        for f in TICK_FRAMES}
                if {f for f in TICK_FRAMES[1:] if text[f] != text[f - 1]} == changed:
                    button.add((phase, late))
        fits.append(button)
    common = sorted(fits[0] & fits[1])
    if not common:
        errors.append(f"timers: no tick phase fits the frames where the texts change ({fits})")
        return errors
    # The pixels under the fitting tick: the full glyphs in every shot, and each change as the glyphs differ.
    phase, late = common[0]
    for k in (0, 1):
        x, y = shop_place(k, "lsbTimer")
        end = ends[SHOP_ITEMS[k]]
        text = {f: timer_text(end - CLOCK - (f - (f - phase) % 20 + late) * DATE_PER_FRAME) for f in TICK_FRAMES}
        for f in TICK_FRAMES:
            missing = font.ink_missing(at[f], text[f], x, y, colour)
            if missing:
                errors.append(f"tick_{f}: timer {k}'s text {text[f]!r} lacks {len(missing)} glyph pixels, "
                              f"e.g. {missing[:3]}")
            if f - 1 in at and text[f] != text[f - 1]:
                misfits = font.change_misfits(at[f - 1], at[f], text[f - 1], text[f], x, y, colour)
                if misfits:
                    errors.append(f"tick_{f}: timer {k}'s change {text[f - 1]!r} to {text[f]!r} misfits at "
                                  f"{len(misfits)} pixels, e.g. {misfits[:3]}")
    return errors


def check_shop(run):
    profile = PROFILE
    errors = []
    now = lambda frame: CLOCK + frame * DATE_PER_FRAME  # noqa: E731
    ends = dict(profile["timed"])
    buy = world(SCENE, named(SCENE, N["ShopBuyLookName"]))
    # The highlight's rim beside the button.
    highlight = lambda k: (shop_place(k)[0] - 36, shop_place(k)[1])  # noqa: E731

    # The first item selected at the start: its highlight, and the buy look (90 s left).
    first = Screen(os.path.join(run, "shop_first.png"))
    first.expect("the first highlight", *highlight(0), colour("lobby_shop_highlight"))
    first.expect("the buy look", *buy, colour("lobby_shop_buy"))
    shop_marks(first, 1, ends[SHOP_ITEMS[1]] - now(150))
    # The second selected: its highlight only, the cannot-buy look while above the threshold, then the buy look.
    for shot, frame in (("shop_second", 185), ("shop_ending", 245)):
        screen = Screen(os.path.join(run, shot + ".png"))
        remaining = ends[SHOP_ITEMS[1]] - now(frame)
        screen.expect("the first highlight", *highlight(0), colour("lobby_shop_highlight"), shown=False)
        screen.expect("the second highlight", *highlight(1), colour("lobby_shop_highlight"))
        screen.expect("the buy look", *buy, colour("lobby_shop_buy" if remaining <= 3600 else "lobby_shop_cannot_buy"))
        shop_marks(screen, 1, remaining)
        errors += screen.errors
    # Bought: a day from then, so the long mark and the cannot-buy look again.
    bought = Screen(os.path.join(run, "shop_bought.png"))
    shop_marks(bought, 1, 86400 - 10)
    bought.expect("the buy look", *buy, colour("lobby_shop_cannot_buy"))

    # The panel for entry 0's second slot: the backdrop, the first two rows' middle cards by the card's rule and
    # the points bar's end.
    points, top = budget(profile)
    panel = Screen(os.path.join(run, "panel.png"))
    panel.expect("the panel's backdrop", 470, 190, colour("panel_backdrop"))
    for row in (0, 1):
        check_card(panel, profile, points, row, 1)
    # The entry marks: only entry 0's drawn, the backdrop where the others are.
    for k in (1, 2, 3):
        x, y = local(PANEL, "lspEntryMarkChild%d" % k)
        panel.expect(f"entry mark {k}", x - 4, y - 4, colour("panel_entry_mark_%d" % k), shown=k == 1)
    bx, by = local(PANEL, "lspBar")
    width = 57 * points / top
    panel.expect("the panel's points bar", bx + width - 1.5, by, colour("panel_points_bar"), shown=width >= 3)
    panel.expect("past the panel's points bar", bx + width + 1.5, by, colour("panel_points_bar"), shown=False)
    # Taken: the panel closed, the roster's icon of that slot shows the new value's sprite.
    state = card_state(profile, 0, 1, points, 0, 1)
    assert state != "locked" and state["affordable"] and not state["current"], "the run takes an affordable card"
    taken = Screen(os.path.join(run, "taken.png"))
    taken.expect("the panel's backdrop", 470, 190, colour("panel_backdrop"), shown=False)
    x, y = icon_place(0, 1)
    taken.expect("the taken value's icon", x - 12, y + 12, colour(N["SlotValueSprite1"]))
    # The points: the lobby's bars at the budget of the profile with the taken value (the held one's price back, the
    # taken one's paid), against the bars before it.
    after = dict(profile, entries=[dict(e, values=list(e["values"])) for e in profile["entries"]])
    after["entries"][0]["values"][1] = (N["SlotValueName1"], 1)
    left, _ = budget(after)
    assert left != points, "the taken value changes the points"
    for k in (1, 2):
        check_bar(first, N["PointsBarName%d" % k], "pointsBar%d" % k, 57 * points / top, "lobby_points_bar")
        check_bar(taken, N["PointsBarName%d" % k], "pointsBar%d" % k, 57 * left / top, "lobby_points_bar")
    for screen in (first, bought, panel, taken):
        errors += screen.errors
    errors += check_timers(run, profile)

    # The fight: the save carrying the taken value, then the entry's fetch; the fight scene after it.
    requests = [json.loads(line) for line in open(os.path.join(run, "requests.log"))]
    paths = [r["path"] for r in requests]
    save, fetch = "/api/" + N["kPathSaveProfile"], "/api/" + N["kPathFetchUserEntry"]
    if save not in paths or fetch not in paths or paths.index(save) > paths.index(fetch):
        errors.append(f"requests: {paths}")
    stored = [r for r in json.load(open(os.path.join(run, "profiles.json"))) if r["entries"] != "[]"]
    saved = json.loads(stored[0]["entries"]) if len(stored) == 1 else []
    if not saved or saved[0]["values"][1] != {"name": N["SlotValueName1"], "value": 1}:
        errors.append(f"the saved entries: {saved[:1]}")
    # The challenge fight sets its boss up from the player's own profile, the taken value among its named values.
    log = open(os.path.join(run, "log")).read()
    setup = log.find("TavixGame.ProfileFightSetup:ApplyProfile")
    if setup < 0 or N["SlotValueName1"] not in log[max(0, setup - 400):setup]:
        errors.append("the fight did not set its boss up from the saved profile")
    return errors


if __name__ == "__main__":
    main()
