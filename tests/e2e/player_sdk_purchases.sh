#!/usr/bin/env bash
# The SDK's purchase analytics in tavix-player on virtual time, on the marketing test's set-up (account 77 "ada" in
# the keychain, both back ends on) with the store stand-in of --store-kit: the products "com.game.t5_gems" (5.49
# EUR) and "com.game.t12", and the payment queue's transactions "tx-1" (t5_gems, quantity 2, purchased) and "tx-2"
# (t12, failed, payment cancelled). The probe (E2E.SdkFacadeProbe with m_Purchases) reports through the game's
# facade, a second apart: the analytics' start of a t5_gems purchase of 2 with {"shop": "main"}, its success by tx-1,
# the start of a t12 purchase, its failure without a transaction id, a finish by product with the unknown code
# "BOGUS", then the portal's older report of one t5_gems without game fields, and adds "after_purchases"; the app
# goes to the background at 20 s of the host clock.
#
# Shown: the facade's reports reach the plugin entry points (their log lines); the stand-in's events hold two
# identical "iap_attempts" (usd_cost 4.99, the store's 5.49 EUR, no receipt id, the attempt's id), two identical
# "iap_transactions" with receipt id tx-1 and the same attempt id, the t12 attempt at 11.99, its "iap_fails" with
# "SKErrorPaymentCancelled" and tx-2 (the queue's last failed transaction), nothing for the unknown code, whose
# warning is in the log, nothing for the older report without fields, whose warning is in the log, and the later
# event with "total_spent_in_usd" 9.98 and "num_purchases" 1; the marketing journal holds the validated purchase of
# tx-1 with its rewards, the attribution journal two sales of 4.99 USD with transaction id tx-1. A second seeded run
# on a fresh home and stand-in gives the same events and journals to the byte, the SDK's random identifiers
# included. A garbage store file is refused naming it, with status 2.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
export TAVIX_BACKEND="$4"
seed_source="$5"
settings="$6"
keychain_tool="$7"
store="$8"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"
group="TEAM42.com.pelladrome.shared"
date="2030-01-01T00:00:00Z"
frames=800  # 26.6 s of the host clock, which moves 1/30 s a frame: the steps and the background at 20 s

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
sdk_active_user_setup "$work" "$seed_source" "$settings" "$group" "$bundle"
python3 - "$work/seed.json" <<'PY' || fail "no seed"
import json, sys
seed = json.load(open(sys.argv[1]))
seed["publisher"]["config"]["messaging"] = True
seed["publisher"]["config"]["attribution"] = True
json.dump(seed, open(sys.argv[1], "w"))
PY
seed="$work/seed.json"
# The background's flush writes the marketing journal.
printf '# when event\n20 background\n21 foreground\n' >"$work/events.txt"

# One run in its own folder RUN (its home, the stand-in's database), seeded so its identifiers repeat: $output is
# the player's, $dump the stand-in's analytics events, RUN/journal and RUN/attribution the two back ends' journals.
play_purchases() {
    local run="$1"
    export HOME="$run/home"
    export XDG_DATA_HOME="$run/data"
    mkdir -p "$HOME" "$run/stand-in"
    start_backend "$run/stand-in" --seed "$seed" --clock "$date"
    "$keychain_tool" "$bundle" put "${BACKEND_URL#http://}.user_data" \
        '{"id": 77, "username": "ada", "premium": false, "notifications_count": 0}' ||
        fail "the other app could not write the shared user data"
    run_bundle "$bundle" "${PURCHASES_RUN_SECONDS:-280}" --virtual-time --random-seed 5 --frame-clock 0.05 \
        --date "$date" --frames "$frames" --backend "$BACKEND_URL" --store-kit "$store" --app-events "$work/events.txt" \
        >/dev/null
    [ "$status" = 0 ] || echo "$output"
    expect_status "$status" 0 "tavix-player"
    grep -q "^tavix-player: $frames frames ran, " <<<"$output" || fail "the run did not reach its frame $frames"
    stop_backend
    dump="$("$TAVIX_BACKEND" dump "$run/stand-in/backend.sqlite" analytics_events)" || fail "no dump"
    local journal attribution
    journal="$(find "$run/home" "$run/data" -name PelkMessaging.journal | head -n1)"
    attribution="$(find "$run/home" "$run/data" -name PelkAttribution.journal | head -n1)"
    [ -n "$journal" ] && [ -n "$attribution" ] ||
        fail "no journals in the home: $(find "$run/home" "$run/data" -name "*.journal")"
    cp "$journal" "$run/journal" && cp "$attribution" "$run/attribution" || fail "the journals cannot be kept"
}
play_purchases "$work/first"
steps="$(grep -c 'SDK facade: frame [0-9]* purchase [1-7]$' <<<"$output")"
[ "$steps" = 7 ] || fail "the probe reported $steps purchase steps, not 7"
# Each facade call reaches its entry point, which writes its line, in the probe's order.
entry_lines=(
    'API: mobile start purchase productID: com.game.t5_gems  qty: 2'
    'API: mobile finish purchase: tx-1  result: SUCCESS'
    'API: mobile start purchase productID: com.game.t12  qty: 1'
    'API: mobile finish purchase:   result: FAIL'
    'API: mobile finish purchase: com.game.t12  result: BOGUS'
    'API: mobile track purchase productID: com.game.t5_gems  qty: 1'
)
rest="$output"
for line in "${entry_lines[@]}"; do
    at="$(grep -nF -- "$line" <<<"$rest" | head -n1 | cut -d: -f1)"
    [ -n "$at" ] || fail "no line \"$line\" of the entry points, or out of order"
    rest="$(tail -n +"$((at + 1))" <<<"$rest")"
done
grep -qF 'finishPurchase: unrecognized purchaseCode BOGUS for product com.game.t12' <<<"$output" ||
    fail "no warning of the unknown code"
grep -qF 'trackPurchase: no game fields were given' <<<"$output" || fail "no warning of the report without fields"
journal="$work/first/journal"
attribution="$work/first/attribution"

python3 - "$dump" "$journal" "$attribution" <<'PY' || fail "the purchase analytics are not the expected ones"
import json, sys
rows = json.loads(sys.argv[1])
events = [(r["collection"], json.loads(r["event"])) for r in rows]
of = lambda name: [e for c, e in events if c == name]
attempts, transactions, fails = of("iap_attempts"), of("iap_transactions"), of("iap_fails")
# One attempt event per unit of quantity, then the t12 attempt.
assert len(attempts) == 3, [c for c, _ in events]
first, second, t12 = attempts
drop = lambda e: {k: v for k, v in e.items() if k not in ("event_time", "device_event_id", "event_time_local")}
assert drop(first) == drop(second), (first, second)
assert first["usd_cost"] == 4.99 and first["local_currency_cost"] == 5.49, first
assert first["local_currency_type"] == "EUR" and first["receipt_id"] is None, first
assert first["product_id"] == "com.game.t5_gems" and first["shop"] == "main", first
attempt = first["iap_id"]
assert isinstance(attempt, str) and len(attempt) == 36, attempt
assert len(transactions) == 2 and drop(transactions[0]) == drop(transactions[1]), transactions
assert all(t["receipt_id"] == "tx-1" and t["iap_id"] == attempt for t in transactions), transactions
assert transactions[0]["usd_cost"] == 4.99 and transactions[0]["local_currency_type"] == "EUR", transactions[0]
assert t12["product_id"] == "com.game.t12" and t12["usd_cost"] == 11.99 and t12["iap_id"] != attempt, t12
assert len(fails) == 1, fails
assert fails[0]["fail_reason"] == "SKErrorPaymentCancelled" and fails[0]["receipt_id"] == "tx-2", fails[0]
assert fails[0]["iap_id"] == t12["iap_id"], fails[0]
# The unknown code added nothing; the run went on to the game's later event, which carries the totals.
after = of("after_purchases")
assert len(after) == 1, [c for c, _ in events]
assert abs(after[0]["total_spent_in_usd"] - 2 * 4.99) < 1e-9 and after[0]["num_purchases"] == 1, after[0]
names = [c for c, _ in events]
assert names.index("after_purchases") > max(i for i, n in enumerate(names) if n.startswith("iap_")), names

journal = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
purchases = [e for e in journal if "purchase" in e]
assert len(purchases) == 1, purchases
assert purchases[0]["validated"] is True and purchases[0]["transaction"] == "tx-1", purchases[0]
assert purchases[0]["purchase"] == "com.game.t5_gems" and purchases[0]["quantity"] == 2, purchases[0]
# The rewards: the product itself; the probe's fields name no reward currency.
assert purchases[0]["rewards"] == {"items": [{"name": "com.game.t5_gems", "quantity": 1}], "currencies": []}, \
    purchases[0]
assert purchases[0]["local_cost"] == 5.49 and purchases[0]["local_currency"] == "EUR", purchases[0]
attribution = [json.loads(l) for l in open(sys.argv[3]) if l.strip()]
sales = [e for e in attribution if e["token"] == "tok-sale"]
assert len(sales) == 2, attribution
assert all(s["revenue"] == 4.99 and s["currency"] == "USD" and s["transaction_id"] == "tx-1" for s in sales), sales
PY

# A second run on a fresh home and stand-in gives the same events, identifiers included, and the same journals.
first_dump="$dump"
play_purchases "$work/second"
[ "$dump" = "$first_dump" ] || fail "the second run's analytics events differ from the first's"
cmp -s "$work/first/journal" "$work/second/journal" || fail "the second run's marketing journal differs"
cmp -s "$work/first/attribution" "$work/second/attribution" || fail "the second run's attribution journal differs"

# A store file that is no store: refused naming the file, status 2.
printf 'garbage{' >"$work/bad_store.json"
run_bundle "$bundle" 60 --virtual-time --frames 3 --store-kit "$work/bad_store.json" >/dev/null
expect_status "$status" 2 "tavix-player with a garbage store file"
grep -qF "the store file $work/bad_store.json cannot be used" <<<"$output" || fail "the refusal does not name the file"
echo "PASS"
