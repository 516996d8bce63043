#!/usr/bin/python3
"""Journeys: VanTrel against the peer testers use for recordings, and a truth run of VanTrel.

Both replay tests/journeys/checkout.json (a Chrome DevTools Recorder recording: sign in, find
the desk lamp, put it in the cart, look at the cart) through bench_shop, the journeys' shop on
127.0.0.1, each user with its own row of a data file, over and over with 1 s between runs:
  - VanTrel: `vantrel --headless --users N --delay 1 --duration 60 --data ROWS`;
  - the peer: bench/peer-journeys/peer.mjs, @puppeteer/replay's runner through puppeteer-core
    on Debian's chromium headless, one browser with an isolated context for each user.
For N = 1 and N = 10, each run with a shop of its own, the figures are whole process trees
(VanTrel with its engine's helper processes; the peer with node and every chromium process),
over the same steady window of each run (from the moment every user has ended a step, for
WINDOW seconds):
  - CPU per completed journey: utime + stime of every process of the tree, those that ended
    within it included (each live process's own and its waited-for children's times, read
    from /proc every 0.25 s),
  - memory per user: the tree's PSS (median of samples every 2 s) / N,
  - the shop's requests per completed journey, by "METHOD /path": the whole run's, per
    sign-in the shop accepted (each run past step 6 signs in once),
  - completed and failed journeys of the whole run.
Writes bench/results-journeys.md.

`--truth`: VanTrel alone, 10 users for 300 s: each step's lines by outcome against the
requests the shop saw for that step, sign-ins per user against their step-6 lines, every cart,
and the failures by reason; appended to bench/results-journeys.md as its "Truth run" section.

BUILD names the build folder (default build); BENCH_QUICK=1 for short runs.
"""
import csv
import json
import shutil
import os
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from collections import Counter, defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import BUILD, QUICK, ROOT, TICKS, machine, tree, tree_kib  # noqa: E402

SECONDS = 20 if QUICK else 60
WINDOW = 12 if QUICK else 45
TRUTH_SECONDS = 30 if QUICK else 300
RECORDING = os.path.join(ROOT, "tests", "journeys", "checkout.json")
PEER_DIR = os.path.join(ROOT, "bench", "peer-journeys")
BUILD = os.path.abspath(BUILD)
SHOP = os.path.join(BUILD, "bench", "bench_shop")
VANTREL = os.path.join(BUILD, "vantrel")
RESULTS = os.path.join(ROOT, "bench", "results-journeys.md")
TRUTH_HEADING = "## Truth run"
def recording(folder):
    """checkout.json as the tests have it, in `folder`."""
    path = os.path.join(folder, "checkout.json")
    shutil.copyfile(RECORDING, path)
    return path


# The step of checkout.json that makes each of the shop's requests.
STEP_REQUESTS = [(2, "GET /signin"), (6, "POST /signin"), (6, "GET /account"),
                 (8, "GET /search?q=lamp"), (10, "GET /item/lamp"), (11, "POST /cart/add"),
                 (13, "GET /cart")]


# ---- the shop --------------------------------------------------------------------------

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Shop:
    """A bench_shop of its own, with the data file of its users."""

    def __init__(self, folder, users):
        self.port = free_port()
        self.data = os.path.join(folder, "rows.csv")
        self.stats_file = os.path.join(folder, "shop.json")
        subprocess.run([SHOP, "--port", str(self.port), "--users", str(users), "--write-data",
                        self.data], check=True)
        self.process = subprocess.Popen([SHOP, "--port", str(self.port), "--users", str(users),
                                         "--stats", self.stats_file], stdout=subprocess.PIPE,
                                        text=True)
        line = self.process.stdout.readline()
        if not line.startswith("listening "):
            raise RuntimeError(f"bench_shop did not start: {line!r}")

    def stop(self):
        """Ends the shop: what it saw (bench/shop.cpp)."""
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(30)
        with open(self.stats_file) as f:
            return json.load(f)


def per_journey(stats):
    """The shop's requests by "METHOD /path" per sign-in it accepted (one for each run that
    got past step 6): ({request: per sign-in}, sign-ins, {request: requests of no user})."""
    signed = sum(s["accepted"] for s in stats["sign_ins"].values())
    nobody = Counter(request for user, request in stats["log"] if not user)
    shares = {k: n / signed for k, n in sorted(stats["requests"].items())} if signed else {}
    return shares, signed, nobody


# ---- process trees ---------------------------------------------------------------------

def stat_fields(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()


class Meter:
    """The tree under a process, sampled every 0.25 s while it lives: its CPU so far (each
    live process's utime + stime and those of its children it waited for, so that a process
    that ended and was reaped in the tree stays counted), and its PSS every 2 s while
    `measuring`."""

    def __init__(self, pid):
        self.pid, self.cpu, self.pss, self.own = pid, 0.0, [], {}
        self.measuring, self.stopped = False, threading.Event()
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def sample(self):
        total, own = 0, {}
        for p in tree(self.pid):
            try:
                fields = stat_fields(p)
            except OSError:
                continue
            if fields[0] == "Z" and p != self.pid:
                continue  # its times are in its parent's children's times once it is reaped
            times = [int(x) for x in fields[11:15]]
            total += sum(times)
            own[(p, fields[19])] = times[0] + times[1]  # by pid and start time
        return total / TICKS, own

    def run(self):
        ticks = 0
        while not self.stopped.wait(0.25):
            try:
                if stat_fields(self.pid)[0] == "Z":
                    break  # the root ended: its last figures stand
            except OSError:
                break
            cpu, own = self.sample()
            with self.lock:
                self.cpu = cpu
                self.own.update(own)  # the last seen own times of every process, for a check
            ticks += 1
            if self.measuring and ticks % 8 == 0:
                pss = tree_kib(self.pid, "Pss") / 1024
                with self.lock:
                    self.pss.append(pss)

    def now(self):
        with self.lock:
            return self.cpu, sum(self.own.values()) / TICKS

    def stop(self):
        self.stopped.set()
        self.thread.join()


def wait_for(condition, timeout, process=None):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        if process is not None and process.poll() is not None:
            return condition()
        time.sleep(0.2)
    return False


def measure(process, users, counts):
    """The steady window of a run: CPU seconds of its tree (and the check by the processes'
    own times), median PSS MiB, journeys completed, window seconds. `counts()` gives (users
    with a step ended, journeys completed) so far."""
    meter = Meter(process.pid)
    try:
        if not wait_for(lambda: counts()[0] >= users, 120, process):
            raise RuntimeError("not every user ended a step")
        cpu0, own0 = meter.now()
        done0 = counts()[1]
        start = time.monotonic()
        meter.measuring = True
        wait_for(lambda: False, WINDOW, process)
        cpu1, own1 = meter.now()
        done1 = counts()[1]
        seconds = time.monotonic() - start
        with meter.lock:
            pss = statistics.median(meter.pss) if meter.pss else float("nan")
        return cpu1 - cpu0, own1 - own0, pss, done1 - done0, seconds
    finally:
        meter.stop()


# ---- the two tools ---------------------------------------------------------------------

def result_rows(path):
    try:
        with open(path, newline="") as f:
            text = f.read()
    except OSError:
        return []
    if not text.endswith("\n"):
        text = text[:text.rfind("\n") + 1]  # a line still being written
    return list(csv.DictReader(text.splitlines()))


def vantrel_counts(rows):
    users = {r["user"] for r in rows}
    completed = sum(1 for r in rows if r["journey_ms"] and r["outcome"] == "ok")
    return len(users), completed


def run_vantrel(users, seconds, measured=True, own_recording=False):
    folder = tempfile.mkdtemp(prefix="vantrel-bench-journeys-")
    shop = Shop(folder, max(users, 100))
    if own_recording:  # checkout.json as it is
        with open(RECORDING) as f, open(os.path.join(folder, "checkout.json"), "w") as g:
            g.write(f.read())
    else:
        recording(folder)
    with open(os.path.join(folder, "list.txt"), "w") as f:
        f.write("journey:checkout.json\r\n")
    results = os.path.join(folder, "r.csv")
    argv = [VANTREL, "--headless", "--quiet", "--list", "list.txt", "--data", shop.data,
            "--users", str(users), "--delay", "1", "--duration", str(seconds), "--results",
            results]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    process = subprocess.Popen(argv, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    figures = None
    try:
        if measured:
            figures = measure(process, users, lambda: vantrel_counts(result_rows(results)))
        process.wait(seconds + 120)
    finally:
        if process.poll() is None:
            process.terminate()
            process.wait(30)
        stats = shop.stop()
    return vantrel_run(folder, figures, stats, process.returncode, process.stderr.read())


def vantrel_run(folder, figures, stats, code, stderr):
    """What a VanTrel run in `folder` gave."""
    rows = result_rows(os.path.join(folder, "r.csv"))
    ends = [r for r in rows if r["journey_ms"]]
    return {"figures": figures, "rows": rows, "stats": stats, "code": code,
            "stderr": stderr, "folder": folder,
            "completed": sum(1 for r in ends if r["outcome"] == "ok"),
            "failed": sum(1 for r in ends if r["outcome"] == "failed"),
            "cut": sum(1 for r in ends if r["outcome"] not in ("ok", "failed")),
            "failures": Counter(f"step {r['step']}: {r['error']}" for r in rows
                                if r["outcome"] == "failed")}


def ensure_peer():
    """The peer's packages, as its lock file pins them (installed once into node_modules)."""
    stamp = os.path.join(PEER_DIR, "node_modules", ".package-lock.json")
    lock = os.path.join(PEER_DIR, "package-lock.json")
    if not os.path.exists(stamp) or os.path.getmtime(stamp) < os.path.getmtime(lock):
        env = dict(os.environ, PUPPETEER_SKIP_DOWNLOAD="1")
        subprocess.run(["npm", "ci", "--ignore-scripts", "--no-audit", "--no-fund",
                        "--loglevel=error"], cwd=PEER_DIR, env=env, check=True)


def run_peer(users, seconds):
    folder = tempfile.mkdtemp(prefix="vantrel-bench-peer-")
    shop = Shop(folder, max(users, 100))
    argv = ["node", os.path.join(PEER_DIR, "peer.mjs"), recording(folder), shop.data, "--users",
            str(users), "--duration", str(seconds), "--delay", "1"]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
    lines = []
    reader = threading.Thread(target=lambda: lines.extend(iter(process.stdout.readline, "")),
                              daemon=True)
    reader.start()

    def counts():
        seen = [line.split() for line in list(lines)]
        stepped = {s[1] for s in seen if s and s[0] == "step"}
        return len(stepped), sum(1 for s in seen if s[:1] == ["journey"] and s[3] == "ok")

    try:
        figures = measure(process, users, counts)
        process.wait(seconds + 120)
    finally:
        family = tree(process.pid)
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
        for pid in family[1:]:  # a browser its driver could not close
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        stats = shop.stop()
    reader.join(5)
    journeys = [line.split(None, 5) for line in lines if line.startswith("journey ")]
    return {"figures": figures, "stats": stats, "code": process.returncode,
            "stderr": process.stderr.read(), "lines": lines,
            "completed": sum(1 for j in journeys if j[3] == "ok"),
            "failed": sum(1 for j in journeys if j[3] == "failed"), "cut": 0,
            "failures": Counter(f"step {j[4]}: {j[5].strip()}" for j in journeys
                                if j[3] == "failed")}


# ---- the report ------------------------------------------------------------------------

def fmt(x):
    return "-" if x != x else f"{x:.3g}"


def versions():
    def dpkg(name):
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True,
                              text=True).stdout or "?"

    def npm(name):
        try:
            with open(os.path.join(PEER_DIR, "node_modules", name, "package.json")) as f:
                return json.load(f)["version"]
        except OSError:
            return "?"

    node = subprocess.run(["node", "--version"], capture_output=True, text=True).stdout.strip()
    return (f"Debian's chromium {dpkg('chromium')} headless, driven by @puppeteer/replay "
            f"{npm('@puppeteer/replay')} through puppeteer-core {npm('puppeteer-core')} "
            f"(its own Chrome {chrome_of_puppeteer()}), node {node}")


def chrome_of_puppeteer():
    path = os.path.join(PEER_DIR, "node_modules", "puppeteer-core", "lib", "cjs", "puppeteer",
                        "revisions.js")
    try:
        with open(path) as f:
            for line in f:
                if "chrome:" in line:
                    return line.split("'")[1]
    except OSError:
        pass
    return "?"


def commit():
    return subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"],
                          capture_output=True, text=True).stdout.strip()


def keep_truth():
    """The truth run's section of the results file, kept when the side-by-side is written."""
    try:
        with open(RESULTS) as f:
            text = f.read()
    except OSError:
        return ""
    at = text.find(TRUTH_HEADING)
    return "" if at < 0 else "\n" + text[at:]


def bench():
    ensure_peer()
    runs = {}
    for users in (1, 10):
        runs[("VanTrel", users)] = run_vantrel(users, SECONDS)
        print(f"VanTrel, {users} users: {summary(runs[('VanTrel', users)])}", flush=True)
        runs[("peer", users)] = run_peer(users, SECONDS)
        print(f"peer, {users} users: {summary(runs[('peer', users)])}", flush=True)

    rows = []
    notes = []
    for users in (1, 10):
        v, p = runs[("VanTrel", users)], runs[("peer", users)]
        cpu = [1000 * r["figures"][0] / max(r["figures"][3], 1) for r in (v, p)]
        mem = [r["figures"][2] / users for r in (v, p)]
        done = [r["figures"][3] for r in (v, p)]
        target_cpu = " (target at most 0.5)" if users == 10 else ""
        target_mem = " (target at most 0.3)" if users == 10 else ""
        rows.append((f"{users} user(s): CPU per completed journey, whole tree ({done[0]} / "
                     f"{done[1]} journeys in {WINDOW} s)", cpu[0], cpu[1], "ms",
                     cpu[0] / cpu[1], target_cpu))
        rows.append((f"{users} user(s): memory per user, whole tree (PSS, median / {users})",
                     mem[0], mem[1], "MiB", mem[0] / mem[1], target_mem))
        pv, runs_v, nobody_v = per_journey(v["stats"])
        pp, runs_p, nobody_p = per_journey(p["stats"])
        same = {k for k in set(pv) | set(pp) if abs(pv.get(k, 0) - pp.get(k, 0)) < 0.005}
        rows.append((f"{users} user(s): shop requests per completed journey (per accepted "
                     f"sign-in: {runs_v} / {runs_p})", sum(pv.values()), sum(pp.values()),
                     "requests", sum(pv.values()) / sum(pp.values()) if pp else float("nan"),
                     "equal" if len(same) == len(set(pv) | set(pp)) else "differ: see below"))
        for name, r in (("VanTrel", v), ("peer", p)):
            rows.append((f"{users} user(s): {name}, journeys completed / failed / cut off at "
                         f"the end, whole {SECONDS} s run", r["completed"], r["failed"], "",
                         float("nan"), f"{r['completed']} completed, {r['failed']} failed, "
                         f"{r['cut']} cut off"))
        if pv != pp:
            keys = sorted(set(pv) | set(pp))
            notes.append(f"Requests per completed journey differ with {users} user(s): "
                         + ", ".join(f"`{k}` VanTrel {pv.get(k, 0):.3g}, peer "
                                     f"{pp.get(k, 0):.3g}" for k in keys if k not in same))
        for name, r, nobody in (("VanTrel", v, nobody_v), ("peer", p, nobody_p)):
            if r["failures"]:
                notes.append(f"{name}, {users} user(s), failures: " + "; ".join(
                    f"{reason} ({n})" for reason, n in r["failures"].most_common()))
            notes.append(f"{name}, {users} user(s): requests without a session or sign-in: "
                         f"{dict(nobody)}")
            cpu_check = r["figures"][1] / r["figures"][0] if r["figures"][0] else float("nan")
            notes.append(f"{name}, {users} user(s): CPU {r['figures'][0]:.1f} s over "
                         f"{r['figures'][4]:.1f} s; the processes' own times, last seen, add up"
                         f" to {cpu_check:.3f}x that")

    table = ["| figure | VanTrel | peer | unit | VanTrel / peer | note |",
             "|---|---|---|---|---|---|"]
    for name, a, b, unit, ratio, note in rows:
        table.append(f"| {name} | {fmt(a)} | {fmt(b)} | {unit} | {fmt(ratio)} | {note} |")
    request_table = ["| request | " + " | ".join(f"{t}, {n} user(s)" for n in (1, 10)
                                                 for t in ("VanTrel", "peer")) + " |",
                     "|---|---|---|---|---|"]
    shares = {(t, n): per_journey(runs[(t, n)]["stats"])[0] for n in (1, 10)
              for t in ("VanTrel", "peer")}
    for key in sorted(set().union(*[set(s) for s in shares.values()])):
        request_table.append(f"| `{key}` | " + " | ".join(
            fmt(shares[(t, n)].get(key, 0)) for n in (1, 10) for t in ("VanTrel", "peer"))
                             + " |")
    lines = ["# Journeys: VanTrel and the peer", "",
             f"Machine: {machine().replace(', display: Xvfb', '')}", "",
             f"Peer: {versions()}: `bench/peer-journeys/peer.mjs`, one browser with an isolated"
             " browser context (and one page) for each user, each user looping the recording "
             "with its own row filled in before `parse()`, 1 s between runs.", "",
             f"VanTrel: `vantrel --headless --users N --delay 1 --duration {SECONDS} --data "
             f"ROWS` at commit {commit()}.", "",
             f"Date: {time.strftime('%Y-%m-%d')}; `tests/journeys/checkout.json` (15 steps) "
             f"through `bench_shop` on 127.0.0.1, a shop of its own for each run; one "
             f"{SECONDS} s run of each; CPU and memory over a steady window of {WINDOW} s from "
             "the moment every user had ended a step" + (" (quick run)" if QUICK else ""), "",
             *table, "", "### The shop's requests per completed journey", "",
             "Each \"METHOD /path\" the shop saw in the whole run, per sign-in it accepted (every "
             "run past step 6 signs in once). A run that `--duration` cut off before step 6 "
             "adds its early requests; one cut off after it lacks its later ones.", "", *request_table, ""]
    if notes:
        lines += ["### Notes", ""] + [f"- {n}" for n in notes] + [""]
    text = "\n".join(lines)
    print("\n" + text)
    with open(RESULTS, "w") as f:
        f.write(text + keep_truth())
    return 0


def summary(r):
    f = r["figures"]
    return (f"{f[3]} journeys in {f[4]:.0f} s, CPU {1000 * f[0] / max(f[3], 1):.0f} ms each, "
            f"PSS {f[2]:.0f} MiB; run: {r['completed']} completed, {r['failed']} failed, "
            f"exit {r['code']}")


def truth(folder=None):
    """The truth run, or (`--truth-report FOLDER EXIT`) its report again from what a truth run
    left in FOLDER."""
    users = 10
    if folder:
        with open(os.path.join(folder, "shop.json")) as f:
            r = vantrel_run(folder, None, json.load(f), int(sys.argv[3]), "")
    else:
        r = run_vantrel(users, TRUTH_SECONDS, measured=False, own_recording=True)
    rows, stats = r["rows"], r["stats"]
    print(f"truth: exit {r['code']}, {len(rows)} lines, {r['completed']} completed, "
          f"{r['failed']} failed; {r['folder']}", flush=True)
    by_step = defaultdict(Counter)
    labels = {}
    for row in rows:
        by_step[int(row["step"])][row["outcome"]] += 1
        labels[int(row["step"])] = f"{row['step_type']} {row['step_label']}".strip()
    outcomes = sorted({o for c in by_step.values() for o in c})
    requests = stats["requests"]
    table = ["| step | " + " | ".join(f"{o} lines" for o in outcomes)
             + " | shop's request | requests | check |",
             "|---|" + "---|" * len(outcomes) + "---|---|---|"]
    faults = []
    for step in sorted(by_step):
        made = [(k, requests.get(k, 0)) for s, k in STEP_REQUESTS if s == step] or [("", None)]
        for key, count in made:
            c = by_step[step]
            check = ""
            if count is not None:
                low, high = c["ok"], sum(c.values()) - c["ok"] + c["ok"]
                check = "ok" if low <= count <= high else \
                    ("fewer requests than ok lines" if count < low else "requests without lines")
                if check != "ok":
                    faults.append(f"step {step} `{key}`: {count} requests, lines {dict(c)}")
            table.append(f"| {step} {labels.get(step, '')} | "
                         + " | ".join(str(c.get(o, 0)) for o in outcomes)
                         + f" | {'`' + key + '`' if key else ''} | "
                         + f"{'' if count is None else count} | {check} |")
    expected = {k for _, k in STEP_REQUESTS}
    others = {k: n for k, n in requests.items() if k not in expected}

    # Each user's lines in order: steps 1 to 15, again from 1 after a line that ends a run.
    order_breaks = 0
    for user in sorted({row["user"] for row in rows}, key=int):
        want = 1
        for row in rows:
            if row["user"] != user:
                continue
            if int(row["step"]) != want:
                order_breaks += 1
            want = 1 if row["journey_ms"] else int(row["step"]) + 1
    sign_table = ["| user | sign-ins accepted | refused | step-6 ok lines | step-6 lines failed |"
                  " step-6 lines cut off | check |", "|---|---|---|---|---|---|---|"]
    for k in range(1, users + 1):
        name = f"user{k}"
        s = stats["sign_ins"].get(name, {"accepted": 0, "refused": 0})
        ok = sum(1 for row in rows if row["user"] == str(k) and row["step"] == "6"
                 and row["outcome"] == "ok")
        cut = sum(1 for row in rows if row["user"] == str(k) and row["step"] == "6"
                  and row["outcome"] not in ("ok", "failed"))
        failed = sum(1 for row in rows if row["user"] == str(k) and row["step"] == "6"
                     and row["outcome"] == "failed")
        # A sign-in for each ok line; at most one for each line that did not end ok.
        good = ok <= s["accepted"] <= ok + failed + cut and s["refused"] == 0
        if not good:
            faults.append(f"{name}: {s['accepted']} sign-ins accepted, {s['refused']} refused,"
                          f" {ok} step-6 ok lines")
        sign_table.append(f"| {name} | {s['accepted']} | {s['refused']} | {ok} | {failed} | "
                          f"{cut} | {'ok' if good else 'differs'} |")
    carts = Counter(",".join(c["items"]) or "(empty)" for c in stats["carts"])
    other_carts = {k: n for k, n in carts.items() if k not in ("lamp", "(empty)")}
    if other_carts:
        faults.append(f"carts holding other than one lamp: {other_carts}")
    if r["failed"]:
        faults.append(f"{r['failed']} runs failed (none should): " + "; ".join(
            f"{reason} ({n})" for reason, n in r["failures"].most_common()))
    if carts.get("(empty)", 0) > r["cut"] + r["failed"]:
        faults.append(f"{carts['(empty)']} empty carts, more than the {r['cut']} runs cut off "
                      f"and {r['failed']} failed")
    if order_breaks:
        faults.append(f"{order_breaks} lines out of their run's order")
    ends = [row for row in rows if row["journey_ms"]]
    lines = [TRUTH_HEADING, "",
             f"VanTrel alone, `tests/journeys/checkout.json` as it is, {users} users with their"
             f" rows, {TRUTH_SECONDS} s, delay 1 s, "
             f"through `bench_shop` (commit {commit()}, {time.strftime('%Y-%m-%d')}): exit code "
             f"{r['code']}; {len(rows)} lines; runs: {r['completed']} completed, {r['failed']}"
             f" failed, {r['cut']} cut off as the run ended; "
             f"{sum(1 for e in ends if e['outcome'] == 'ok') / users:.1f} completed per user." +
             (" (quick run)" if QUICK else ""), "",
             "Each step's lines by outcome against the shop's requests that step makes (a "
             "request is expected for every ok line, and at most one for each line that did not"
             " end ok):", "", *table, "",
             f"Requests no step of the table makes: {others or 'none'}.", "",
             "Sign-ins at the shop against each user's step-6 lines:", "", *sign_table, "",
             f"Carts (one per accepted sign-in): {dict(carts)}; each must hold one lamp, and "
             "only a run cut off as the run ended, or one that failed after signing in, may "
             "leave one empty.", "",
             "Failures by reason: " + ("; ".join(f"{reason} ({n})" for reason, n in
                                                 r["failures"].most_common()) or "none") + ".",
             "", f"Lines out of their run's order: {order_breaks}.", "",
             "Verdict: " + ("every line matches the shop." if not faults else
                            "; ".join(faults)), ""]
    text = "\n".join(lines)
    print("\n" + text)
    try:
        with open(RESULTS) as f:
            head = f.read()
    except OSError:
        head = "# Journeys: VanTrel and the peer\n"
    at = head.find(TRUTH_HEADING)
    head = head if at < 0 else head[:at]
    with open(RESULTS, "w") as f:
        f.write(head.rstrip("\n") + "\n\n" + text)
    return 1 if faults else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--truth-report"]:
        sys.exit(truth(sys.argv[2]))
    sys.exit(truth() if "--truth" in sys.argv[1:] else bench())
