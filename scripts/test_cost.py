#!/usr/bin/env python3
"""test_cost.py: what each test of a built tree costs. Runs the tree's tests (all, or those whose names match -R)
as CTest would, from their working folders with their environment, JOBS at a time, and prints each one's
CPU-seconds (user + system of the test and of every process it waited for) and wall time, the most costly first,
then the total.

    python3 scripts/test_cost.py TREE [-j JOBS] [-R REGEX] [--env NAME=VALUE ...] [--top N] [--out FILE]

CPU-seconds are the figure to compare: on a machine of two cores the suites' wall time is about their sum over two,
whatever the machine that measured them; wall times depend on the load. --env adds to every test's environment, as
a test preset's environment does (the sanitizer presets' options, for one)."""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import time


def listed_tests(tree):
    listing = subprocess.run(["ctest", "--test-dir", tree, "--show-only=json-v1"], capture_output=True, text=True,
                             check=True).stdout
    return json.loads(listing)["tests"]


def run_test(test, tree, environment):
    properties = {item["name"]: item["value"] for item in test.get("properties", [])}
    env = dict(environment)
    for assignment in properties.get("ENVIRONMENT", []):
        name, value = assignment.split("=", 1)
        env[name] = value
    started = time.monotonic()
    process = subprocess.Popen(test["command"], cwd=properties.get("WORKING_DIRECTORY", tree), env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    output = process.stdout.read().decode(errors="replace")
    # wait4's usage counts the test's own process and every descendant it waited for.
    _, status, usage = os.wait4(process.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    # CTest's own rules: an output pattern decides over the exit status, a skip code is no failure.
    if "PASS_REGULAR_EXPRESSION" in properties:
        passed = any(re.search(pattern, output) for pattern in properties["PASS_REGULAR_EXPRESSION"])
    else:
        passed = code == 0 or code == properties.get("SKIP_RETURN_CODE")
    if any(re.search(pattern, output) for pattern in properties.get("FAIL_REGULAR_EXPRESSION", [])):
        passed = False
    passed = passed != bool(properties.get("WILL_FAIL", False))
    return test["name"], time.monotonic() - started, usage.ru_utime + usage.ru_stime, passed


def main():
    parser = argparse.ArgumentParser(description="Each test's CPU-seconds and wall time.")
    parser.add_argument("tree")
    parser.add_argument("-j", "--jobs", type=int, default=4)
    parser.add_argument("-R", "--regex", default="")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--top", type=int, default=40)
    parser.add_argument("--out", default="", help="every test's line, not only the top ones")
    arguments = parser.parse_args()

    environment = dict(os.environ)
    for assignment in arguments.env:
        name, value = assignment.split("=", 1)
        environment[name] = value
    tests = [test for test in listed_tests(arguments.tree)
             if "command" in test and re.search(arguments.regex, test["name"])]
    with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
        rows = list(pool.map(lambda test: run_test(test, arguments.tree, environment), tests))
    rows.sort(key=lambda row: -row[2])
    lines = [f"{cpu:9.1f} CPU-s {wall:8.1f} s  {'ok  ' if passed else 'FAIL'} {name}"
             for name, wall, cpu, passed in rows]
    failed = sum(1 for row in rows if not row[3])
    total = f"total: {sum(row[2] for row in rows):.0f} CPU-seconds over {len(rows)} tests, {failed} failed"
    if arguments.out:
        with open(arguments.out, "w") as out:
            out.write("\n".join(lines + [total]) + "\n")
    print("\n".join(lines[:arguments.top] + [total]))
    return 1 if failed else 0


if __name__ == "__main__":
    raise SystemExit(main())
