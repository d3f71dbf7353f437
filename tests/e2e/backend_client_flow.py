# backend_client_flow: the lines the backend client probe (E2E.BackendClientProbe) must log, computed from the
# registry's texts and field table, the probe's inputs and the replies the run served, then compared with the
# run's output.
#   python3 backend_client_flow.py table SERVICE_NAMES BACKEND_KEYS DESCRIPTION OUTPUT
#       the reply-table run: the replies come from the description's text asset
#   python3 backend_client_flow.py web SERVICE_NAMES BACKEND_KEYS SEED OUTPUT BACKEND_LOG
#       the run against tavix-backend: the replies are the ones the seed makes
import json
import re
import sys

mode, names_header, keys_header = sys.argv[1], sys.argv[2], sys.argv[3]

names = {}
for name, text in re.findall(r'TEXT\((k\w+),\s*"((?:[^"\\]|\\.)*)"', open(names_header).read()):
    names[name] = json.loads('"' + text + '"')

def key(name):
    return re.sub(names["kJsonKeyPattern"], names["kJsonKeyReplacement"].replace("$", "\\"), name).lower()

# Each record's fields in declaration order: (name, type, element).
fields = {}
for record, field, kind, element in re.findall(r'F\((\w+), (\w+), (\w+), (\w+)\)', open(keys_header).read()):
    fields.setdefault(record, []).append((field, kind, element))

def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=True)

# The record a reply's data converts to, members in field order under the key rule; None where it fails.
def record(kind, value):
    if kind == "long":
        return value if type(value) is int else None
    if not isinstance(value, dict):
        return None
    out = {}
    for field, field_kind, element in fields[kind]:
        member = value[key(field)]
        if member is None:
            out[key(field)] = None
        elif field_kind == "Long":
            assert type(member) is int, (kind, field)
            out[key(field)] = member
        elif field_kind == "Boolean":
            assert type(member) is bool, (kind, field)
            out[key(field)] = member
        elif field_kind == "Text":
            out[key(field)] = member
        elif field_kind == "TextList":
            out[key(field)] = list(member)
        elif field_kind == "RecordList":
            out[key(field)] = [record(element, item) for item in member]
        else:
            out[key(field)] = record(element, member)
    return out

fallback = names["kErrorTextFallback"]

# The probe's calls: path, fields after the session ("SESSION" and "ENTRY" filled in as the flow goes), record.
saved_items = [{"name": 'cape "red"', "expiry": 2000000000}]
saved_entries = [{"tag": 3, "value_a": 1, "value_b": 0, "value_c": -4, "values": [{"name": "hp", "value": 9}]}]
player_name = "Probe Player"
calls = [
    (names["kPathSignIn"], [(names["kFieldSession"], ""), (names["kFieldSignIn1"], "probe-first"),
                            (names["kFieldSignIn2"], player_name), (names["kFieldSignIn3"], "probe-third"),
                            (names["kFieldSignIn4"], "player")], "UserAccountData"),
    (names["kPathLoadProfile"], ["SESSION"], "PlayerProfileData"),
    (names["kPathSaveProfile"], ["SESSION", (names["kFieldProfileValue2"], "12"), (names["kStatLevel3"], "13"),
                                 (names["kStatLevel4"], "5000000014"),
                                 (names["kFieldTimedItems"], compact(saved_items)),
                                 (names["kFieldProfileEntries"], compact(saved_entries))], "PlayerProfileData"),
    (names["kPathFetchUserEntry"], ["SESSION", (names["kFieldEntryNumber"], "1")], "UserEntryData"),
    (names["kPathReportEntry"], ["SESSION", (names["kFieldEntryId"], "ENTRY"),
                                 (names["kFieldResults"], compact(["won", "second", "third"])),
                                 (names["kFieldReportNumber"], "1")], "UserAccountData"),
    (names["kPathChangeBalance"], ["SESSION", (names["kFieldAmount"], "275")], "long"),
    (names["kPathFetchC"], ["SESSION"], "NumberPairData"),
]
secrets = {names["kFieldSession"], names["kFieldSignIn1"], names["kFieldSignIn2"], names["kFieldSignIn3"],
           names["kFieldSignIn4"]}

# The lines of one run: replies[path] is the text the transport answered with.
def expected_lines(replies, hide_secrets):
    lines = []
    session, entry = "", ""
    for path, call_fields, kind in calls:
        lines.append("Client: send " + path)
        for field in call_fields:
            name, value = {"SESSION": (names["kFieldSession"], session)}.get(field, field) if isinstance(field, str) \
                else field
            value = entry if value == "ENTRY" else value
            if hide_secrets and name in secrets:
                value = "<secret, %d bytes>" % len(value.encode())
            lines.append("Client: field %s %s" % (name, value))
        text = replies[path]
        try:
            reply = json.loads(text)
        except ValueError:
            reply = None
        reason = None
        if not isinstance(reply, dict):
            reason = names["kMsgBadReplyNoObject"]
        elif type(reply.get(names["kReplyErrorFlag"])) is not bool:
            reason = names["kMsgBadReplyNoFlag"]
        data = reply.get(names["kReplyData"]) if isinstance(reply, dict) else None
        converted = None
        if reason is None and not reply[names["kReplyErrorFlag"]]:
            converted = record(kind, data)
            if path == names["kPathSignIn"]:
                session = converted[key("session")]
            if path == names["kPathFetchUserEntry"]:
                entry = converted[key("id")]
        if reason:
            lines.append(names["kMsgBadReplyPrefix"] + path + names["kMsgBadReplyMiddle"] + reason)
        status = 1 if reason is None and not reply[names["kReplyErrorFlag"]] else 0
        lines.append("Client: reply %s status %d" % (path, status))
        if status == 1:
            lines.append("Client: reply %s error null" % path)
            if hide_secrets and kind == "UserAccountData":
                converted[key("session")] = "<secret>"
            lines.append("Client: reply %s data %s" % (path, compact(converted)))
            continue
        messages = data.get(key("messages")) if isinstance(data, dict) else None
        if data is None:
            lines.append(names["kMsgErrorWithoutData"])
            shown = fallback
        elif isinstance(messages, list) and messages:
            shown = names["kErrorTextSeparator"].join(messages)
        else:
            assert isinstance(data, str), "a fixture's error data is null, a list of messages or a text"
            lines.append(names["kMsgErrorDataPrefix"] + data)
            shown = fallback
        lines.append("Client: reply %s error %s" % (path, compact(shown)))
    lines.append("Client: done")
    return lines

def logged(output):
    prefixes = ("Client: ", "BackendApi: ", "BackendReply: ")
    return [line for line in output.splitlines() if line.startswith(prefixes)]

def compare(got, expected):
    for i, (g, e) in enumerate(zip(got, expected)):
        assert g == e, "line %d:\n got      %s\n expected %s" % (i, g, e)
    assert len(got) == len(expected), "%d lines logged, %d expected; the first missing or extra: %s" % (
        len(got), len(expected), (got[len(expected):] or expected[len(got):])[0])

if mode == "table":
    description, output = json.load(open(sys.argv[4])), open(sys.argv[5]).read()
    asset = next(o for o in description["objects"] if o.get("id") == "replies")["fields"]["m_Script"]
    replies = dict(line.split(" ", 1) for line in asset.splitlines() if line)
    compare(logged(output), expected_lines(replies, False))
else:
    seed, output, log = json.load(open(sys.argv[4])), open(sys.argv[5]).read(), sys.argv[6]
    # The stand-in saw the paths with the fields in the order the client sent them, and no secret.
    seen = [(l["path"], l["fields"]) for l in map(json.loads, open(log)) if l["status"] == 200]
    sent = [("/api/" + path, [names["kFieldSession"]] + [f[0] for f in call_fields if f != "SESSION"]
             if call_fields[0] == "SESSION" else [f[0] for f in call_fields]) for path, call_fields, kind in calls]
    assert seen == sent, "the stand-in's log: %s" % seen
    text = open(log).read()
    for secret in ("probe-first", "probe-third", player_name):
        assert secret not in text, secret + " in the stand-in's log"
    # Every call succeeds; the replies the seed makes, read back as records.
    got = logged(output)
    replies_logged = [l for l in got if " data " in l]
    by_path = {l.split(" ")[2]: json.loads(l.split(" data ", 1)[1]) for l in replies_logged}
    assert len(by_path) == len(calls), "replies with data: %s" % replies_logged
    account = by_path[names["kPathSignIn"]]
    assert account[key("textA")] == player_name and account[key("balance")] == seed["starting_balance"], account
    assert account[key("session")] == "<secret>", account
    saved = by_path[names["kPathSaveProfile"]]
    assert saved == record("PlayerProfileData", {**{key(f): 0 for f, _, _ in fields["PlayerProfileData"]},
                                                 key("level2"): 12, key("level3"): 13, key("level4"): 5000000014,
                                                 key("entries"): saved_entries, key("timedItems"): saved_items}), saved
    report = by_path[names["kPathReportEntry"]]
    assert report[key("balance")] == seed["starting_balance"] + seed["report"]["win_balance"], report
    assert report[key("profile")] == saved, report
    assert by_path[names["kPathChangeBalance"]] == 275
    assert by_path[names["kPathFetchC"]] == {key("numberA"): seed["application_version"],
                                             key("numberB"): seed["content_version"]}
    # The whole log as the replies the run got make it: the records' texts as logged above.
    served = {path: compact({"error": False, "data": by_path[path]}) for path, _, _ in calls}
    # The stand-in's sessions are 32 hexadecimal digits; the probe shows only their length.
    served[names["kPathSignIn"]] = compact({"error": False, "data": dict(account, session="0" * 32)})
    expected = expected_lines(served, True)
    compare([l for l in got if " data " not in l], [l for l in expected if " data " not in l])
print("flow as computed")
