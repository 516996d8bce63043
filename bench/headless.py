#!/usr/bin/python3
"""Headless figures: `vantrel --headless` side by side with the peer testers use instead.

The peer is Debian's chromium, headless, driven by chromium-driver through python3-selenium
(bench/peer.py). Both load the same loopback pages, one a second per browser, in the same
run; figures are whole process trees (VanTrel with its engine's helper processes; the peer
with its Python driver, chromedriver and every chromium process) and reported as ratios
VanTrel / peer:
  - memory (PSS, median of samples every 2 s),
  - CPU per load,
  - the recorded load time of a page the server holds 1.5 s, against that hold (VanTrel's
    `ms`, the peer's Navigation Timing duration),
  - ten browsers: ten VanTrel copies (`--copies 10`) and ten users in one VanTrel process
    (`--users 10`, one engine) against the peer driving ten sessions.
Beside them, VanTrel against itself: ten users in one process against ten copies; one user now
against the build named by VANTREL_BEFORE (a run without a window as it was before: the whole
window off screen), when given; the users one process carries per GiB (the most users whose
loads at a delay of 1 s all end ok while the host stays below 90 % busy); and the CPU per load
with its results file on disk and with the lines sent down a pipe (`--results -`) instead.

Writes bench/results-headless.md. BENCH_QUICK=1 for a short run.
"""
import csv
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import (BUILD, HELD_SECONDS, QUICK, ROOT, TICKS, machine, start_server,  # noqa: E402
                 tree, tree_kib)

RUNS = 1 if QUICK else 3
SECONDS = 20 if QUICK else 60
HELD_LOADS = 3 if QUICK else 6
FILE_RUNS = 2 if QUICK else 5
FILE_SECONDS = 20 if QUICK else 40
PEER = [os.path.join(ROOT, "bench", "peer.py")]
BEFORE = os.environ.get("VANTREL_BEFORE")
SCAN = [10, 20] if QUICK else [10, 20, 30, 40, 50, 64]
SCAN_SECONDS = 20 if QUICK else 40


def host_cpu():
    """The host's CPU times so far: (busy, total) in clock ticks, from /proc/stat."""
    with open("/proc/stat") as f:
        fields = [int(x) for x in f.readline().split()[1:9]]
    idle = fields[3] + fields[4]
    return sum(fields) - idle, sum(fields)


def tree_cpu(pid):
    """CPU seconds of every process in the tree, by pid."""
    cpu = {}
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu[p] = (int(fields[11]) + int(fields[12])) / TICKS
        except OSError:
            pass
    return cpu


def cpu_since(before, after):
    # A process that ended meanwhile is not counted; one that started counts whole.
    return sum(seconds - before.get(p, 0.0) for p, seconds in after.items())


class Sampler:
    """The tree's memory every 2 s while a run goes on: PSS (each shared page counted once,
    shared among the processes that map it) and the sum of the processes' RSS (a shared page
    counted in every process that maps it, as `ps` and `top` add up)."""

    def __init__(self, pid):
        self.pid, self.pss, self.rss, self.stopped = pid, [], [], threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopped.wait(2):
            self.pss.append(tree_kib(self.pid, "Pss") / 1024)
            self.rss.append(tree_kib(self.pid, "Rss") / 1024)

    def stop(self):
        self.stopped.set()
        self.thread.join()
        median = lambda xs: statistics.median(xs) if xs else float("nan")  # noqa: E731
        return median(self.pss), median(self.rss)


def wait_for(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def result_lines(path):
    try:
        with open(path, newline="") as f:
            return list(csv.DictReader(f))
    except OSError:
        return []


def vantrel(url, seconds, copies=1, to_file=True, delay=1, loads=None, users=1, binary=None,
            keep_rows=False, extra=()):
    """A headless VanTrel run: ((median tree PSS, RSS sum) MiB, CPU ms per load, loads, result
    rows)."""
    folder = tempfile.mkdtemp(prefix="vantrel-bench-headless-")
    results = os.path.join(folder, "r.csv")
    files = [results] if copies == 1 else [os.path.join(folder, f"r-{i}.csv")
                                          for i in range(1, copies + 1)]
    argv = [binary or os.path.join(BUILD, "vantrel"), "--headless", "--quiet", "--list",
            os.path.join(folder, "list.txt"), "--delay", str(delay),
            "--copies", str(copies), "--results", results if to_file else "-"]
    if users > 1:
        argv += ["--users", str(users)]
    argv += list(extra)
    argv += ["--loads", str(loads)] if loads else ["--duration", str(seconds + 30)]
    with open(os.path.join(folder, "list.txt"), "w") as f:
        f.write(url + "\r\n")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    process = subprocess.Popen(argv, env=env, text=True,
                               stdout=subprocess.DEVNULL if to_file else subprocess.PIPE)
    piped = []  # without the file, the lines come down a pipe and are counted here
    if not to_file:
        threading.Thread(target=lambda: piped.extend(iter(process.stdout.readline, "")),
                         daemon=True).start()
    counted = (lambda: sum(len(result_lines(p)) for p in files)) if to_file else \
        (lambda: max(len(piped) - 1, 0))
    try:
        # The first load of each browser (engine start included) comes before the measuring.
        wait_for(lambda: counted() >= copies * users, 60)
        if loads:
            process.wait(120)
            return (float("nan"),) * 2, float("nan"), 0, [r for p in files for r in result_lines(p)]
        sampler = Sampler(process.pid)
        before_cpu = tree_cpu(process.pid)
        before_host = host_cpu()
        before_loads = counted()
        time.sleep(seconds)
        cpu = cpu_since(before_cpu, tree_cpu(process.pid))
        after_host = host_cpu()
        loads_done = counted() - before_loads
        memory = sampler.stop()
        measured = [r for p in files for r in result_lines(p)][before_loads:] if keep_rows else None
        if keep_rows:
            busy = 100 * (after_host[0] - before_host[0]) / max(after_host[1] - before_host[1], 1)
            return memory, 1000 * cpu / max(loads_done, 1), loads_done, (measured, busy)
        return memory, 1000 * cpu / max(loads_done, 1), loads_done, measured
    finally:
        if process.poll() is None:
            process.terminate()
            process.wait(30)


def peer(url, seconds, sessions=1, loads=None):
    """The peer: ((median tree PSS, RSS sum) MiB, CPU ms per load, loads, [(wall ms, nav ms)])."""
    argv = ["/usr/bin/python3"] + PEER + [url, "--sessions", str(sessions)]
    argv += ["--loads", str(loads), "--duration", "600"] if loads else \
        ["--duration", str(seconds + 30)]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, text=True)
    lines = []
    reader = threading.Thread(target=lambda: lines.extend(iter(process.stdout.readline, "")),
                              daemon=True)
    reader.start()
    try:
        if not wait_for(lambda: "ready\n" in lines, 120):
            raise RuntimeError("the peer's browsers did not start")
        if loads:
            process.wait(600)
            reader.join(5)
            return (float("nan"),) * 2, float("nan"), 0, loads_of(lines)
        wait_for(lambda: len(loads_of(lines)) >= sessions, 60)
        sampler = Sampler(process.pid)
        before_cpu = tree_cpu(process.pid)
        before_loads = len(loads_of(lines))
        time.sleep(seconds)
        cpu = cpu_since(before_cpu, tree_cpu(process.pid))
        memory = sampler.stop()
        done = len(loads_of(lines)) - before_loads
        return memory, 1000 * cpu / max(done, 1), done, None
    finally:
        # Ended early, the driver cannot quit its browsers: they are ended here with it.
        family = tree(process.pid)
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
        for pid in family[1:]:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass


def loads_of(lines):
    found = []
    for line in list(lines):
        parts = line.split()
        if len(parts) == 3 and parts[0].isdigit():
            found.append((float(parts[1]), float(parts[2])))
    return found


def median_runs(measure):
    runs = [measure() for _ in range(RUNS)]
    return ((statistics.median(r[0][0] for r in runs), statistics.median(r[0][1] for r in runs)),
            statistics.median(r[1] for r in runs), sum(r[2] for r in runs))


def main():
    server = start_server()
    base = f"http://127.0.0.1:{server.server_port}"
    rows = []

    def row(name, v, p, unit, note=""):
        ratio = v / p if p else float("nan")
        rows.append((name, v, p, unit, ratio, note))
        print(f"{name}: VanTrel {v:.4g} {unit}, peer {p:.4g} {unit}, ratio {ratio:.2f}",
              flush=True)

    mem_v, cpu_v, loads_v = median_runs(lambda: vantrel(f"{base}/one", SECONDS))
    mem_p, cpu_p, loads_p = median_runs(lambda: peer(f"{base}/one", SECONDS))
    row("One browser: memory, whole tree (PSS, median)", mem_v[0], mem_p[0], "MiB")
    row("One browser: memory, whole tree (sum of RSS, median)", mem_v[1], mem_p[1], "MiB",
        "shared pages counted in each process")
    row(f"One browser: CPU per load, whole tree ({loads_v} / {loads_p} loads)", cpu_v, cpu_p,
        "ms")

    _, _, _, held_rows = vantrel(f"{base}/held", 0, delay=3, loads=HELD_LOADS)
    held_v = statistics.median(float(r["ms"]) for r in held_rows if r["ms"])
    _, _, _, held_p = peer(f"{base}/held", 0, loads=HELD_LOADS)
    held_p = statistics.median(nav for _, nav in held_p)
    hold = HELD_SECONDS * 1000
    row(f"Page held {hold:.0f} ms: recorded load time (median of {HELD_LOADS})", held_v, held_p,
        "ms", f"VanTrel {held_v / hold:.3f}x the hold, peer {held_p / hold:.3f}x")

    # Ten copies and ten users of one process in turns, so that a slower minute of the machine
    # falls on both; medians of the runs.
    copies_runs, users_runs = [], []
    for _ in range(RUNS):
        copies_runs.append(vantrel(f"{base}/ten", SECONDS, copies=10))
        users_runs.append(vantrel(f"{base}/users", SECONDS, users=10))
    med = lambda runs, i: statistics.median(r[i] if i else r[0][0] for r in runs)  # noqa: E731
    mem_v10 = (statistics.median(r[0][0] for r in copies_runs),
               statistics.median(r[0][1] for r in copies_runs))
    cpu_v10, loads_v10 = med(copies_runs, 1), sum(r[2] for r in copies_runs)
    mem_u10 = statistics.median(r[0][0] for r in users_runs)
    cpu_u10, loads_u10 = med(users_runs, 1), sum(r[2] for r in users_runs)
    mem_p10, cpu_p10, loads_p10 = peer(f"{base}/ten", SECONDS, sessions=10)[:3]
    row("Ten browsers: memory, whole tree (PSS, median)", mem_v10[0], mem_p10[0], "MiB")
    row("Ten browsers: memory, whole tree (sum of RSS, median)", mem_v10[1], mem_p10[1], "MiB",
        "shared pages counted in each process")
    row(f"Ten browsers: CPU per load, whole tree ({loads_v10} / {loads_p10} loads)", cpu_v10,
        cpu_p10, "ms", f"VanTrel: median of {RUNS} runs")

    row("Ten users in one process: memory, whole tree (PSS, median)", mem_u10, mem_p10[0],
        "MiB", f"VanTrel `--users 10`: one engine; median of {RUNS} runs")
    row(f"Ten users in one process: CPU per load ({loads_u10} / {loads_p10} loads)", cpu_u10,
        cpu_p10, "ms", f"VanTrel: median of {RUNS} runs")
    own = []  # VanTrel against itself
    own.append((f"Ten users in one process / ten copies: memory, whole tree (PSS, median of {RUNS}"
                " runs in turns)", mem_u10, mem_v10[0], "MiB"))
    own.append((f"Ten users in one process / ten copies: CPU per load ({loads_u10} / {loads_v10}"
                f" loads, median of {RUNS} runs in turns)", cpu_u10, cpu_v10, "ms"))
    # Without paint figures (--no-paint) the pages have no views: what the views for the paint
    # figures cost, with ten copies and ten users again in turns.
    bare_copies, bare_users = [], []
    for _ in range(RUNS):
        bare_copies.append(vantrel(f"{base}/bare", SECONDS, copies=10, extra=["--no-paint"]))
        bare_users.append(vantrel(f"{base}/bareusers", SECONDS, users=10, extra=["--no-paint"]))
    mem_bc, cpu_bc = med(bare_copies, 0), med(bare_copies, 1)
    mem_bu, cpu_bu = med(bare_users, 0), med(bare_users, 1)
    loads_bc, loads_bu = sum(r[2] for r in bare_copies), sum(r[2] for r in bare_users)
    row("Ten users in one process, `--no-paint`: memory, whole tree (PSS, median)", mem_bu,
        mem_p10[0], "MiB", f"without views, so without paint timings; median of {RUNS} runs")
    own.append((f"`--no-paint`: ten users in one process / ten copies: memory, whole tree (PSS,"
                f" median of {RUNS} runs in turns)", mem_bu, mem_bc, "MiB"))
    own.append((f"`--no-paint`: ten users in one process / ten copies: CPU per load ({loads_bu} /"
                f" {loads_bc} loads, median of {RUNS} runs in turns)", cpu_bu, cpu_bc, "ms"))
    own.append(("Ten users in one process, with views / `--no-paint`: memory, whole tree (PSS,"
                " median)", mem_u10, mem_bu, "MiB"))
    own.append(("Ten users in one process, with views / `--no-paint`: CPU per load", cpu_u10,
                cpu_bu, "ms"))
    if BEFORE:
        mem_b, cpu_b, loads_b = median_runs(lambda: vantrel(f"{base}/before", SECONDS,
                                                            binary=BEFORE))
        own.append(("One user without the window / before (the window off screen): memory,"
                    " whole tree (PSS, median)", mem_v[0], mem_b[0], "MiB"))
        own.append((f"One user without the window / before: CPU per load ({loads_v} / {loads_b}"
                     " loads)", cpu_v, cpu_b, "ms"))
        mem_n, cpu_n, loads_n = median_runs(lambda: vantrel(f"{base}/nopaint", SECONDS,
                                                            extra=["--no-paint"]))
        own.append(("One user, `--no-paint` (no view at all) / before: memory, whole tree (PSS,"
                    " median)", mem_n[0], mem_b[0], "MiB"))
        own.append((f"One user, `--no-paint` / before: CPU per load ({loads_n} / {loads_b}"
                     " loads)", cpu_n, cpu_b, "ms"))
    scan = []
    for n in SCAN:
        memory, cpu, done, (measured, host_busy) = vantrel(f"{base}/scan{n}", SCAN_SECONDS,
                                                           users=n, keep_rows=True)
        ok = sum(1 for r in measured if r["outcome"] == "ok")
        scan.append((n, memory[0], len(measured), ok, host_busy, cpu))
        print(f"{n} users: {memory[0]:.0f} MiB, {len(measured)} loads, {ok} ok, host"
              f" {host_busy:.0f} % busy", flush=True)
        if ok < len(measured) or not host_busy < 90:
            break
    carried = [s for s in scan if s[3] == s[2] and s[4] < 90]
    best = carried[-1] if carried else None

    # With and without the file in turns, so that a slower minute of the machine falls on
    # both; the spread of the runs says what a difference must exceed to be one.
    with_file, without = [], []
    for _ in range(FILE_RUNS):
        with_file.append(vantrel(f"{base}/file", FILE_SECONDS))
        without.append(vantrel(f"{base}/nofile", FILE_SECONDS, to_file=False))
    cpu_with = [r[1] for r in with_file]
    cpu_without = [r[1] for r in without]
    rows.append((f"VanTrel CPU per load, results file on disk / lines down a pipe "
                 f"({sum(r[2] for r in with_file)} / {sum(r[2] for r in without)} loads, "
                 f"{FILE_RUNS} runs each)", statistics.median(cpu_with),
                 statistics.median(cpu_without), "ms",
                 statistics.median(cpu_with) / statistics.median(cpu_without),
                 f"second column: without the file; runs {min(cpu_with):.0f}-{max(cpu_with):.0f}"
                 f" ms with, {min(cpu_without):.0f}-{max(cpu_without):.0f} ms without"))
    print(f"results file: {cpu_with} ms per load, without {cpu_without}", flush=True)

    fmt = lambda x: "-" if x != x else f"{x:.3g}"  # noqa: E731
    lines = ["# Headless benchmark: VanTrel and the peer", "",
             f"Machine: {machine()}", "",
             "Peer: Debian's chromium "
             + subprocess.run(["dpkg-query", "-W", "-f=${Version}", "chromium"],
                              capture_output=True, text=True).stdout
             + " headless, driven by chromium-driver through python3-selenium "
             + subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-selenium"],
                              capture_output=True, text=True).stdout
             + ". Whole process trees; one load a second per browser; a loopback page.", "",
             f"Date: {time.strftime('%Y-%m-%d')}; {SECONDS} s phases, medians of {RUNS} runs "
             "for one browser" + (" (quick run)" if QUICK else ""), "",
             "| figure | VanTrel | peer | unit | VanTrel / peer | note |",
             "|---|---|---|---|---|---|"]
    for name, v, p, unit, ratio, note in rows:
        lines.append(f"| {name} | {fmt(v)} | {fmt(p)} | {unit} | {fmt(ratio)} | {note} |")
    lines += ["", "## VanTrel against itself", "",
              "| figure | first | second | unit | first / second |", "|---|---|---|---|---|"]
    for name, a, b, unit in own:
        lines.append(f"| {name} | {fmt(a)} | {fmt(b)} | {unit} | {fmt(a / b if b else float('nan'))} |")
    lines += ["", f"## Users in one process ({SCAN_SECONDS} s at a delay of 1 s each)", "",
              "| users | memory, whole tree (PSS, median) MiB | loads | ok | host busy % |"
              " CPU per load ms |", "|---|---|---|---|---|---|"]
    for n, pss, done, ok, busy, cpu in scan:
        lines.append(f"| {n} | {pss:.0f} | {done} | {ok} | {busy:.0f} | {cpu:.0f} |")
    if best:
        lines += ["", f"Users per GiB: {best[0]} users ({best[1]:.0f} MiB) carried with every load"
                  f" ok and the host below 90 % busy: {1024 * best[0] / best[1]:.0f} users per GiB."]
    text = "\n".join(lines) + "\n"
    print("\n" + text)
    with open(os.path.join(ROOT, "bench", "results-headless.md"), "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
