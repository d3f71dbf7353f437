"""The pursuit phase's frames as tests/e2e/fight_pursuit.sh computes them from its documents and the fight scene's
clips, and its checks of a run's probe lines.

  pursuit_model.py plan LINES SCENE DOCUMENT            the plan's acts, from a reading run's lines
  pursuit_model.py check LINES SCENE DOCUMENT PLAN SCREEN
                                                         the run's readings against the model on the screen

Frame facts of the player loop the model keeps to (virtual time on the frame clock dt): the game clock moves by the
nominal 0.02 s in the first three frames, the legacy clips hold in the first two and move by 0.02 s in the third; a
clip played by a script in frame F reads time 0 at F and moves by its speed times the frame time after; it stops
(reads none) in the first frame its time reaches its length, and an event fires in the first frame its time moves to
or past the event's (one at 0 in the frame after the start); the probe acts before the boss's components update, the
boss's controller before its follower; a trigger met after a move is reported in the next frame's physics, before
the scripts update; a tween made in frame F first moves its object in frame F + 2."""
import json
import sys
import xml.etree.ElementTree as ET

import probe_frames
from fight_description import Description
from single_text import f32
from tween_steps import linear_steps

DT = f32(0.0333333)
# The follower moves toward the player's height less this, and keeps still within the steady dead zone.
BELOW_TARGET, DEAD_ZONE = 110, 3
# The extra object's falling: the class's gravity (the prefab keeps the default); its key below its landing height.
EXTRA_GRAVITY, EXTRA_KEY_BELOW = f32(100.8), 70
# The boss's depth key above its height: the plan puts the boss's key on the extra object's.
BOSS_KEY = 80
# The strike sound, the run's loop.
STRIKE_SOUND, LOOP_C = "boss_strike", "boss_loop_c"


class Model:
    def __init__(self, scene, document):
        self.d = Description(scene, [])
        self.shared = json.load(open(scene.rsplit("/", 1)[0] + "/sharedassets1.json"))["objects"]
        level = ET.parse(document).getroot().find("levels")[0]
        a = level.attrib
        self.recover, self.strike_speed = f32(float(a["recover"])), f32(float(a["strike_speed"]))
        self.second_speed, self.energy = f32(float(a["second_speed"])), float(a["energy"])
        self.extra_value = f32(float(a["extra_value"]))
        follow = level.find("follows")[0]
        assert follow.tag == "Timed" and follow.attrib["style"].lower() == "steady", follow.attrib
        self.follow_time, self.follow_speed = f32(float(follow.attrib["time"])), f32(float(follow.attrib["speed"]))
        area = self.d.component("BossArea", "BoxCollider")["fields"]["m_Size"]["y"]
        self.area = (self.d.world("BossArea")[1] - area / 2, self.d.world("BossArea")[1] + area / 2)

    def clip(self, owner, name):
        """A legacy clip's length (its curves' last key) and its events by method."""
        record = next(o for o in self.d.records if o["class"] == "AnimationClip" and o["fields"]["m_Name"] == name
                      and o["id"].startswith(owner))["fields"]
        keys = [k["time"] for kind in ("m_PositionCurves", "m_ScaleCurves") for c in record.get(kind, [])
                for k in c["curve"]["m_Curve"]]
        return f32(max(keys)), {e["functionName"]: f32(e["time"]) for e in record["m_Events"]}

    def extra_prefab(self):
        """The extra object prefab's place in the shared description."""
        by_id = {o["id"]: o for o in self.shared if "id" in o}
        go = next(o for o in self.shared if o["class"] == "GameObject" and o["fields"]["m_Name"] == "ExtraObject")
        t = next(by_id[c["component"][1:]] for c in go["fields"]["m_Component"]
                 if by_id[c["component"][1:]]["class"] == "Transform")
        p = t["fields"]["m_LocalPosition"]
        return p["x"], p["y"]

    @staticmethod
    def steps_to(seconds, speed=1.0, start=0.0):
        """Frames after a clip's start until its time (speed x frame time a frame) reaches seconds, and the times."""
        t, n, times = f32(start), 0, [f32(start)]
        step = f32(f32(speed) * DT)
        while t < seconds:
            t, n = f32(t + step), n + 1
            times.append(t)
        return n, times

    def engage(self):
        """The frame of the phase start clip's engage event: its clip holds two frames, moves 0.02 s in the third."""
        _, events = self.clip("boss", "PhaseStart")
        t, f = f32(0), 1
        while t < events["OnEngage"]:
            f += 1
            t = f32(t + (0 if f == 2 else f32(0.02) if f == 3 else DT))
        return f

    def follow_updates(self):
        """The follower's updates until its time is past the follow's."""
        n, elapsed = 0, f32(0)
        while not elapsed > self.follow_time:
            elapsed, n = f32(elapsed + DT), n + 1
        return n

    def timeline(self):
        """The frames of the first follow's start, the strike, its second part and the cue, and of the second
        follow's start."""
        E = self.engage()
        S = E + self.follow_updates() + 1
        strike_len, _ = self.clip("boss", "Strike")
        j, strike_times = self.steps_to(strike_len, self.strike_speed)
        P2 = S + j + 1
        _, blend_events = self.clip("boss", "StrikeBlend")
        k, _ = self.steps_to(blend_events["RelayCue"])
        C = P2 + k
        return {"E": E, "S": S, "P2": P2, "C": C, "strike_times": strike_times}

    def steady(self, y, target_y):
        h = f32(target_y - BELOW_TARGET)
        c = f32(y - h)
        step = f32(-self.follow_speed * DT) if c > DEAD_ZONE else f32(self.follow_speed * DT) if c < -DEAD_ZONE else 0
        if abs(step) > abs(c):
            step = f32(-c)
        y = f32(y + step)
        return min(max(y, self.area[0]), self.area[1])


def reading(lines, name):
    return probe_frames.frames_of(lines, name)


def xyz(text):
    return [f32(float(v)) for v in text.split()]


def landing(lines):
    """The extra object's landing frame, place and height as a reading run logs them."""
    places = reading(lines, "position ExtraObject(Clone)")
    landing_y = int(reading(lines, "field ExtraObject(Clone) ExtraObject landingY")[1])
    frame = min(f for f, v in places.items() if v != "missing" and xyz(v)[1] < landing_y)
    return frame, xyz(places[frame]), landing_y


def plan(lines_path, scene, document):
    m = Model(scene, document)
    lines = open(lines_path).read().split("\n")
    t = m.timeline()
    _, place, landing_y = landing(lines)
    mover = xyz(reading(lines, "position BossMover")[1])
    M = t["C"] + 5
    D = M + 70
    # In the second follow the boss's strike object is put on the landed extra object, the boss at its depth.
    print(f"at {M} move BossMover {mover[0]:g} {landing_y - EXTRA_KEY_BELOW - BOSS_KEY} {mover[2]:g}")
    print(f"at {M} move BossStrike {place[0]:.9g} {place[1]:.9g} 0")
    # In the follow after the recovery the level's energy is taken; the pursuit's end clip then runs the second body.
    print(f"at {D} invoke Boss FightController TakeDamage {m.energy:g}")


def screen_class(screen):
    """The display profile's class of a WxH@S screen: 3 for the 1136 x 640 pixels, 4 up to 1024 x 768, else 1 or 2."""
    size, scale = screen.split("@")
    w, h = (int(v) * int(scale) for v in size.split("x"))
    return 3 if (w, h) == (1136, 640) else 4 if (w > 960 or h > 640) and w <= 1024 and h <= 768 else 2 if w > 480 else 1


def check(lines_path, scene, document, plan_path, screen):
    m = Model(scene, document)
    lines = open(lines_path).read().split("\n")
    acts = [l.split() for l in open(plan_path).read().split("\n") if l.startswith("at ")]
    M = int(next(a[1] for a in acts if a[2:4] == ["move", "BossStrike"]))
    D = int(next(a[1] for a in acts if a[2] == "invoke" and a[5] == "TakeDamage"))
    t = m.timeline()
    # The second body runs at the pursuit's end clip's event, its frames after the clip's start at D.
    _, end_events = m.clip("boss", "PursuitEnd")
    X = D + m.steps_to(end_events["RunSecondBody"])[0]
    E, S, P2, C = t["E"], t["S"], t["P2"], t["C"]
    state = reading(lines, "field Boss FightController stateMachine.currentState")
    phase = reading(lines, "field Boss FightController sequencer.currentPhase")
    boss = reading(lines, "legacy Boss")
    second = reading(lines, "legacy BossSecondBody")
    mover = {f: xyz(v) for f, v in reading(lines, "position BossMover").items()}
    player = {f: xyz(v) for f, v in reading(lines, "position Player").items()}
    body = {f: xyz(v) for f, v in reading(lines, "position BossSecondBody").items()}
    extra = reading(lines, "position ExtraObject(Clone)")
    extras = reading(lines, "named ExtraObject(Clone)")
    stunned = reading(lines, "field Boss FightController stunned")
    allowed = reading(lines, "field Boss FightController sequencer.pursuitPhase.extraAllowed")
    busy = reading(lines, "field Boss FightController sequencer.pursuitPhase.busy")
    energy = reading(lines, "field Boss FightController energy")
    offset = xyz(reading(lines, "field GameFlow GameFlowManager GetScreenOffset")[1].replace(",", " "))
    sounds = reading(lines, "sounds")
    large = screen_class(screen) == 3

    def is_state(frame, name):
        assert state[frame] == "TavixGame." + name, (frame, state[frame], name)

    def clip_at(table, frame, name, time=None):
        want = "clip none" if name is None else f"clip {name} time "
        got = table[frame]
        assert got.startswith(want), (frame, got, name)
        if name is not None and time is not None:
            assert f32(float(got.split()[-1])) == f32(time), (frame, got, time)
        return None if name is None else f32(float(got.split()[-1]))

    def sounded(frame, sound):
        return sound in sounds.get(frame, "").split(",")

    # The phase's start: its clip from the first frame, the extra object made; the engage event starts the follow.
    is_state(1, "BossIdleState")
    clip_at(boss, 1, "PhaseStart", 0)
    assert phase[1] == "TavixGame.BossPursuitPhase", phase[1]
    for f in range(2, E):
        is_state(f, "BossIdleState")
    is_state(E, "PursuitFollowState")
    clip_at(boss, E, "Engage", 0)
    assert all(busy[f] == "true" for f in range(E, D)), "the pursuit is busy from its engage"

    # The mover: still until the follow, then each update a steady step toward the player's height less 110, the
    # movement running in the update the follow's time ends; still through the strike until the second follow.
    updates = m.follow_updates()
    y = mover[1][1]
    assert all(mover[f][1] == y for f in range(1, E + 1)), "the mover waits for the follow"
    for f in range(E + 1, M):
        if E < f <= E + updates or f > C:
            y = m.steady(y, player[f][1])
        assert mover[f][1] == y, (f, mover[f][1], y, player[f][1])
    assert mover[E + updates][1] != mover[E][1], "the boss followed"

    # The strike: its sound and clip at the strike speed, then the second part (the large one on class 3) with the
    # blend; the blend's cue starts the next follow with the engage clip.
    for f in range(E, S):
        is_state(f, "PursuitFollowState")
    is_state(S, "PursuitStrikeState")
    assert sounded(S, STRIKE_SOUND), (S, sounds.get(S))
    for k, time in enumerate(t["strike_times"][:-1]):
        clip_at(boss, S + k, "Strike", time)
    clip_at(boss, P2 - 1, None)
    part = "StrikeSecondLarge" if large else "StrikeSecond"
    clip_at(second, P2, part, 0)
    clip_at(boss, P2, "StrikeBlend", 0)
    _, second_times = m.steps_to(10, m.second_speed)
    for k in range(1, C - P2):
        clip_at(second, P2 + k, part, second_times[k])
        is_state(P2 + k, "PursuitStrikeState")
    is_state(C, "PursuitFollowState")
    clip_at(boss, C, "Engage", 0)

    # The extra object: made at the start where its start put it (the prefab's place, the screen offset and a drop
    # of less than 60), falling by its gravity, the game clock's first three frames 0.02 s, until it is below its
    # landing height, keyed there.
    px, py = m.extra_prefab()
    landing_y = int(reading(lines, "field ExtraObject(Clone) ExtraObject landingY")[1])
    assert 190 <= landing_y < 220, landing_y
    assert int(float(reading(lines, "field ExtraObject(Clone) DepthSortItem GetSortKey")[1])) == landing_y - 70
    first = xyz(extra[1])
    assert first[0] == f32(px + offset[0]) and py <= first[1] < py + 60, (first, px, py, offset)
    fall, ey, landed = f32(0.02), first[1], None
    for f in range(2, M + 1):
        if landed is None:
            fall = f32(fall + (f32(0.02) if f <= 3 else DT))
            ey = f32(ey - f32(f32(f32(f32(0.5) * EXTRA_GRAVITY) * fall) * fall))
            if ey < landing_y:
                landed = f
        got = xyz(extra[f])
        assert got[0] == first[0] and got[1] == ey, (f, got, ey)
    assert landed is not None and xyz(extra[landed])[1] < landing_y <= xyz(extra[landed - 1])[1]
    assert all(extras[f] == "1" for f in range(1, M + 1)), "one extra object until the contact"
    assert all(allowed[f] == "false" for f in range(1, M + 1)), "not allowed again before the contact"

    # The contact, in the physics of the frame after the move: the boss stunned, its hit clip, the second part
    # stopped, the follower stopped (the mover keeps its place), the extra object gone and allowed again.
    T = M + 1
    assert stunned[M] == "false" and stunned[T] == "true", (stunned[M], stunned[T])
    hit = clip_at(boss, T, "HitByExtra")
    assert 0 < hit <= DT, hit
    assert extras[T] == "0" and allowed[T] == "true", (extras[T], allowed[T])
    # The knock-down at the hit clip's end: the stunned clip, idle; the recovery the level's recover delay later.
    _, hit_events = m.clip("boss", "HitByExtra")
    k, _ = m.steps_to(hit_events["KnockDown"], 1.0, hit)
    K = T + k
    for f in range(T, K):
        is_state(f, "PursuitFollowState")
        assert stunned[f] == "true"
    is_state(K, "BossIdleState")
    clip_at(boss, K, "Stunned", 0)
    R = K + m.steps_to(m.recover)[0]
    for f in range(K, R):
        is_state(f, "BossIdleState")
        assert stunned[f] == "true", f
        assert mover[f] == mover[T], (f, mover[f], mover[T])
    is_state(R, "PursuitFollowState")
    assert stunned[R] == "false"
    assert boss[R].startswith("clip Engage time "), boss[R]
    # At most one more extra object, and then not allowed again.
    for f in range(R, D):
        assert extras[f] in ("0", "1") and allowed[f] == ("true" if extras[f] == "0" else "false"), (f, extras[f])

    # The level's energy taken in the follow: the controller's next update ends the step; the phase's end clip, the
    # extra object gone.
    assert float(energy[D - 1]) == m.energy and float(energy[D]) == 0, (energy[D - 1], energy[D])
    assert phase[D] == "TavixGame.BossAttackPhase", phase[D]
    is_state(D, "PhaseTransitionState")
    clip_at(boss, D, "PursuitEnd", 0)
    assert extras[D + 1] == "0", extras[D + 1]

    # The second body's run: its clip and loop, the body's linear tween to the target's x in the level's extra time
    # (its first step at progress 0 moves nothing), its completion releasing the pursuit; the transition then begins
    # the attack phase in the controller's next update.
    clip_at(boss, X, "SecondRun", 0)
    # The clip's loop event at its start fires as its time first moves.
    assert sounded(X + 1, LOOP_C), (X + 1, sounds.get(X + 1))
    assert sounded(S + 1, "boss_loop_a"), (S + 1, sounds.get(S + 1))
    start, target = body[X], m.d.world("SecondRunTarget")
    assert start == body[1], (start, body[1])
    path = linear_steps(start[0], f32(target[0] - start[0]), m.extra_value, DT)
    for k, x in enumerate(path):
        got = body[X + 2 + k]
        assert got == [x, start[1], start[2]], (X + 2 + k, got, x)
    Y = X + 1 + len(path)
    assert path[-1] == f32(target[0])
    for f in range(D, Y):
        is_state(f, "PhaseTransitionState")
        assert busy[f] == "true", f
    assert busy[Y] == "false", busy[Y]
    is_state(Y + 1, "BossIdleState")
    clip_at(boss, Y + 1, "PhaseStart", 0)
    assert body[max(body)] == [f32(target[0]), start[1], start[2]], "the body stays at its target"
    print("the pursuit's readings are the computed ones")


if __name__ == "__main__":
    if sys.argv[1] == "plan":
        plan(*sys.argv[2:5])
    else:
        check(*sys.argv[2:7])
