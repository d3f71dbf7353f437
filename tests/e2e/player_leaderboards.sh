#!/usr/bin/env bash
# Scores and leaderboards inside tavix-player: the test script component E2E.LeaderboardProbe signs in, reports
# 4321 to "board.high_score" in its first run, loads that board's top 10 and a friends query of "board.best_time",
# the platform-level top score, and opens the leaderboard screen for one board and scope; a tap from the touch
# script on its Done button closes it. The expected ranks come from the services file and the reported score.
# A second run on the same home finds the reported score kept.
set -uo pipefail
player="$1"
data="$2"
fixture="$3"
taps="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"

# "RANK PLAYER VALUE" per line: each player's best on the board (the reported score, dated after every seed,
# counted for the local player), ordered by the board's order, the earlier score first on a tie.
expected_ranks() {
    local board="$1" friends_only="$2" reported="$3"
    jq -r --arg board "$board" --argjson friendsOnly "$friends_only" --argjson reported "$reported" '
        . as $file
        | ($file.leaderboards[] | select(.identifier == $board) | .order) as $order
        | ([$file.localPlayer.playerID] + $file.localPlayer.friends) as $circle
        | [$file.scores | to_entries[] | select(.value.leaderboard == $board)
           | {player: .value.playerID, value: .value.value, date: .value.date, order: .key}]
          + (if $reported == null then [] else [{player: $file.localPlayer.playerID, value: $reported,
                                                  date: 9999999999, order: 999999}] end)
        | map(select($friendsOnly == false or (.player as $p | $circle | index($p))))
        | map(. + {key: (if $order == "lowToHigh" then .value else -.value end)})
        | group_by(.player) | map(sort_by(.key, .date, .order) | .[0])
        | sort_by(.key, .date, .order) | to_entries[]
        | "\(.key + 1) \(.value.player) \(.value.value)"' "$fixture"
}

logged_ranks() {
    local tag="$1" board="$2"
    grep -E "^Leaderboards: frame [0-9]+ $tag $board rank " <<<"$output" |
        sed -E 's/.* rank ([0-9-]+) value ([0-9-]+) formatted .* player (.*)$/\1 \3 \2/'
}

for run in 1 2; do
    run_bundle "$bundle" 200 --frames 440 --virtual-time --game-services "$fixture" --touch-script "$taps"
    expect_status "$status" 0 "tavix-player (run $run)"
    expect_clean_log
    expect_line "Leaderboards: frame 1 run $run" "run $run"
    grep -qE '^Leaderboards: frame [0-9]+ authenticated true$' <<<"$output" || fail "run $run signs in"
    if [ "$run" -eq 1 ]; then
        grep -qE '^Leaderboards: frame [0-9]+ reported true$' <<<"$output" || fail "the report succeeds"
    fi

    top="$(expected_ranks board.high_score false 4321)"
    [ "$(logged_ranks top board.high_score)" = "$(head -10 <<<"$top")" ] ||
        fail "run $run top 10: $(logged_ranks top board.high_score | tr '\n' ';') expected $(tr '\n' ';' <<<"$top")"
    grep -qE "^Leaderboards: frame [0-9]+ top true title High Score maxRange $(wc -l <<<"$top") scores $(head -10 <<<"$top" | wc -l)$" \
        <<<"$output" || fail "run $run: the top board's title and ranges"
    local_rank="$(grep ' G:1001 ' <<<"$top" | cut -d' ' -f1)"
    grep -qE "^Leaderboards: frame [0-9]+ local board.high_score rank $local_rank value 4321 formatted 4,321 player G:1001$" \
        <<<"$output" || fail "run $run: the local player's kept score at rank $local_rank"
    grep -qE '^Leaderboards: frame [0-9]+ top board.high_score rank 1 value 12000 formatted 12,000 player G:4004$' \
        <<<"$output" || fail "run $run: the first rank's formatted value"

    friends="$(expected_ranks board.best_time true null)"
    [ "$(logged_ranks friends board.best_time)" = "$friends" ] ||
        fail "run $run friends: $(logged_ranks friends board.best_time | tr '\n' ';') expected $(tr '\n' ';' <<<"$friends")"
    grep -qE "^Leaderboards: frame [0-9]+ friends true title Best Time maxRange $(wc -l <<<"$friends") scores $(wc -l <<<"$friends")$" \
        <<<"$output" || fail "run $run: the friends board's title and ranges"
    grep -qE '^Leaderboards: frame [0-9]+ friends board.best_time rank [0-9]+ value 3725 formatted 1:02:05 player G:3003$' \
        <<<"$output" || fail "run $run: a time in hours"

    grep -qE '^Leaderboards: frame [0-9]+ platform scores 1$' <<<"$output" || fail "run $run: one platform-level score"
    first="$(head -1 <<<"$top")"
    grep -qE "^Leaderboards: frame [0-9]+ platform board.high_score rank 1 value ${first##* } formatted [0-9,]+ player $(cut -d' ' -f2 <<<"$first")$" \
        <<<"$output" || fail "run $run: the platform-level top score"

    # The screen: presented in the frame of the call, dismissed in the frame of the lift. The touch script counts
    # frames from the moment the game UI is up, a frame or two after the probe's first Update, so the lift in
    # frame 401 lands between the probe's ticks of frames 401 and 404.
    shown="$(grep -nE '^Leaderboards: frame [0-9]+ showing the leaderboard screen$' <<<"$output" | head -1)"
    [ -n "$shown" ] || fail "run $run: the screen is opened"
    presented="$(grep -nF 'GameKit: presented the leaderboard screen (category board.high_score, scope week)' <<<"$output" | head -1)"
    [ -n "$presented" ] || fail "run $run: the kit's presentation line"
    # Between the probe's line of the call and its next line: in the call itself.
    next="$(grep -nE '^Leaderboards: ' <<<"$output" | awk -F: -v after="${shown%%:*}" '$1 > after {print $1; exit}')"
    [ "${presented%%:*}" -gt "${shown%%:*}" ] && [ "${presented%%:*}" -lt "${next:-999999999}" ] ||
        fail "run $run: presented within the call"
    dismissed="$(grep -nF 'GameKit: dismissed the leaderboard screen (category board.high_score, scope week)' <<<"$output" | head -1)"
    [ -n "$dismissed" ] || fail "run $run: the Done tap dismisses the screen"
    before="$(grep -nE '^Leaderboards: frame 401 tick$' <<<"$output" | head -1)"
    after="$(grep -nE '^Leaderboards: frame 404 tick$' <<<"$output" | head -1)"
    [ -n "$before" ] && [ -n "$after" ] && [ "${dismissed%%:*}" -gt "${before%%:*}" ] &&
        [ "${dismissed%%:*}" -lt "${after%%:*}" ] || fail "run $run: dismissed in the frame of the lift"
    [ "$(grep -cF 'GameKit: dismissed' <<<"$output")" -eq 1 ] || fail "run $run: one dismissal"
done
echo "PASS"
