#!/usr/bin/env python3
"""Whole-process benchmarks of VanTrel, side by side with a reference program.

Each figure is measured for VanTrel and for bench_reference (a minimal Qt WebEngine window
that does the same work on the same engine) in the same run and reported as a ratio, with
the median of several runs. Pages come from a loopback HTTP server on 127.0.0.1 started here.
Set BENCH_QUICK=1 for a short run with fewer repetitions and shorter phases.
"""
import http.server
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("BUILD", os.path.join(ROOT, "build"))
QUICK = os.environ.get("BENCH_QUICK") == "1"
RUNS = 2 if QUICK else 5
IDLE_SECONDS = 10 if QUICK else 30
LOAD_SECONDS = 20 if QUICK else 60
LONG_LOADS = int(os.environ.get("LONG_LOADS", "120" if QUICK else "600"))
TICKS = os.sysconf("SC_CLK_TCK")
HELD_SECONDS = 1.5

PAGE = (b"<!DOCTYPE html><html><head><title>Bench page</title></head><body>"
        + b"<h1>VanTrel benchmark</h1>" + b"<p>Some text to lay out.</p>" * 200 + b"</body></html>")


class Server(http.server.ThreadingHTTPServer):
    requests = 0


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if not self.path.startswith("/favicon"):
            self.server.requests += 1
        if self.path.startswith("/held"):
            time.sleep(HELD_SECONDS)  # a page the server takes its time over
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(PAGE)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(PAGE)

    def log_message(self, *args):
        pass


def start_server():
    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# ---- processes -------------------------------------------------------------------------

def children_map():
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            pass
    return children


def tree(pid):
    children = children_map()
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def rollup(pid, key):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree_kib(pid, key):
    return sum(rollup(p, key) for p in tree(pid))


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def visible_windows(pid):
    """The process's shown top-level windows (found by pid: VanTrel's caption changes)."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout
    return len(out.split())


class App:
    """One VanTrel (in a program folder of its own) or one reference process."""

    def __init__(self, kind, url=None, cycle=False, folder=None, config=None):
        self.kind = kind
        self.own = folder is None
        self.folder = folder or tempfile.mkdtemp(prefix="vantrel-bench-")
        env = dict(os.environ)
        if kind == "vantrel":
            if self.own:
                prepare_program_folder(self.folder, url)
            config = config or os.path.join(self.folder, "config")
            write_settings(config, cycle)
            env["XDG_CONFIG_HOME"] = config
            argv = [os.path.join(self.folder, "vantrel")]
        else:
            argv = [os.path.join(BUILD, "bench", "bench_reference")]
            if url:
                argv += [url, "--loads", "100000" if cycle else "1", "--interval", "1000"]
        self.started = time.monotonic()
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.errors)
        self.pid = self.process.pid

    def wait_shown(self, timeout=60):
        while time.monotonic() - self.started < timeout:
            if self.process.poll() is not None:
                self.errors.seek(0)
                said = self.errors.read().decode(errors="replace").strip().splitlines()[-6:]
                raise RuntimeError(f"{self.kind}: ended with {self.process.returncode} before "
                                   f"its window showed: {' / '.join(said)}")
            if visible_windows(self.pid) > 0:
                return time.monotonic() - self.started
            time.sleep(0.01)
        raise RuntimeError(f"{self.kind}: no window within {timeout} s")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.own:
            shutil.rmtree(self.folder, ignore_errors=True)


def prepare_program_folder(folder, url):
    shutil.copy2(os.path.join(BUILD, "vantrel"), os.path.join(folder, "vantrel"))
    with open(os.path.join(folder, "links.txt"), "w") as f:
        f.write((url or "http://127.0.0.1:9/") + "\r\n")


def write_settings(config, cycle):
    os.makedirs(os.path.join(config, "Tarnwell"), exist_ok=True)
    with open(os.path.join(config, "Tarnwell", "Tarnwell.ini"), "w") as f:
        f.write(f"[Tarnwell]\nInterval=1\nCycle={1 if cycle else 0}\n")


# ---- figures ---------------------------------------------------------------------------

FAILED_STARTS = []


def attempt(measure, tries=3):
    """A run whose program ended before its window showed is counted and run again."""
    for left in range(tries - 1, -1, -1):
        try:
            return measure()
        except RuntimeError as error:
            FAILED_STARTS.append(str(error))
            print(f"retrying: {error}", flush=True)
            if not left:
                raise


def median_of(runs, measure):
    values = [attempt(measure) for _ in range(runs)]
    return statistics.median(values)


def startup(kind):
    app = App(kind)
    try:
        return app.wait_shown()
    finally:
        app.stop()


def memory_one(kind, url):
    app = App(kind, url=url, cycle=(kind == "vantrel"))
    try:
        app.wait_shown()
        time.sleep(6)  # the page is loaded (VanTrel's first step comes at 1 s)
        return tree_kib(app.pid, "Pss") / 1024
    finally:
        app.stop()


def idle_cpu(kind):
    app = App(kind)
    try:
        app.wait_shown()
        time.sleep(3)
        before = cpu_seconds(app.pid)
        time.sleep(IDLE_SECONDS)
        return 100 * (cpu_seconds(app.pid) - before) / IDLE_SECONDS
    finally:
        app.stop()


def cpu_per_load(kind, server):
    url = f"http://127.0.0.1:{server.server_port}/{kind}-load"
    app = App(kind, url=url, cycle=True)
    try:
        app.wait_shown()
        time.sleep(2)
        before_cpu, before_requests = cpu_seconds(app.pid), server.requests
        time.sleep(LOAD_SECONDS)
        loads = server.requests - before_requests
        return 1000 * (cpu_seconds(app.pid) - before_cpu) / max(loads, 1), loads
    finally:
        app.stop()


def long_run(kind, server):
    url = f"http://127.0.0.1:{server.server_port}/{kind}-long"
    app = App(kind, url=url, cycle=True)
    samples = []
    try:
        app.wait_shown()
        start_requests = server.requests
        minute = 0
        while server.requests - start_requests < LONG_LOADS:
            time.sleep(1)
            if int((time.monotonic() - app.started) // 60) > minute or not samples:
                minute = int((time.monotonic() - app.started) // 60)
                samples.append(tree_kib(app.pid, "Rss") / 1024)
        samples.append(tree_kib(app.pid, "Rss") / 1024)
        base = samples[2] if len(samples) > 3 else samples[0]
        return 100 * (samples[-1] - base) / base, samples
    finally:
        app.stop()


def ten_instances(server):
    url = f"http://127.0.0.1:{server.server_port}/ten"
    folder = tempfile.mkdtemp(prefix="vantrel-bench-ten-")
    prepare_program_folder(folder, url)
    config = os.path.join(folder, "config")
    apps = [App("vantrel", url=url, cycle=True, folder=folder, config=config) for _ in range(10)]
    try:
        deadline = time.monotonic() + 120
        def shown_count():
            return sum(1 for a in apps if visible_windows(a.pid) > 0)
        while shown_count() < 10 and time.monotonic() < deadline:
            time.sleep(0.2)
        shown = shown_count()
        time.sleep(10)
        running = sum(1 for a in apps if a.process.poll() is None)
        total = sum(tree_kib(a.pid, "Pss") for a in apps) / 1024
        return shown, running, total
    finally:
        for a in apps:
            a.stop()
        shutil.rmtree(folder, ignore_errors=True)


def inprocess(server):
    url = f"http://127.0.0.1:{server.server_port}/capture"
    out = subprocess.run([os.path.join(BUILD, "bench", "bench_inprocess"), url],
                         capture_output=True, text=True, timeout=300).stdout
    figures = {}
    for line in out.splitlines():
        name, ms, _ = line.split()
        figures[name] = float(ms)
    return figures


def machine():
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem = int(f.readline().split()[1]) // 1024 // 1024
    qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "qt6-webengine-dev"],
                        capture_output=True, text=True).stdout
    return (f"{os.cpu_count()} cores ({cpu}), {mem} GiB, Linux {platform.release()}, "
            f"Qt WebEngine {qt}, display: Xvfb")


def main():
    server = start_server()
    rows = []

    def row(name, vantrel, reference, unit, target, ok=None):
        ratio = vantrel / reference if reference else float("nan")
        if ok is None:
            ok = ratio <= target if isinstance(target, float) else True
        rows.append((name, vantrel, reference, unit, ratio, target, ok))
        print(f"{name}: VanTrel {vantrel:.3g} {unit}, reference {reference:.3g} {unit}, "
              f"ratio {ratio:.2f}", flush=True)

    start_v = median_of(RUNS, lambda: startup("vantrel"))
    start_r = median_of(RUNS, lambda: startup("reference"))
    row("Start-up to window shown", start_v * 1000, start_r * 1000, "ms", 1.2)

    page = f"http://127.0.0.1:{server.server_port}/memory"
    mem_v = median_of(max(3, RUNS - 2), lambda: memory_one("vantrel", page))
    mem_r = median_of(max(3, RUNS - 2), lambda: memory_one("reference", page))
    row("Memory, whole tree (PSS), one page", mem_v, mem_r, "MiB", 1.1)

    idle_v = median_of(max(1, RUNS - 2), lambda: idle_cpu("vantrel"))
    idle_r = median_of(max(1, RUNS - 2), lambda: idle_cpu("reference"))
    row(f"CPU idle {IDLE_SECONDS} s, own process", idle_v, idle_r, "% core", "< 1 %",
        ok=idle_v < 1.0)

    per_v, loads_v = attempt(lambda: cpu_per_load("vantrel", server))
    per_r, loads_r = attempt(lambda: cpu_per_load("reference", server))
    row(f"CPU per load, own process ({loads_v} / {loads_r} loads)", per_v, per_r, "ms", "report")

    shown, running, total = ten_instances(server)
    rows.append((f"Ten instances, whole trees (PSS): windows shown {shown}, running {running}; "
                 f"{total / 10:.0f} MiB a copy", total, float("nan"), "MiB", float("nan"),
                 "all 10 run", shown == 10 and running == 10))
    print(f"ten instances: shown {shown}, running {running}, total {total:.0f} MiB", flush=True)

    growth, samples = attempt(lambda: long_run("vantrel", server))
    growth_r, samples_r = attempt(lambda: long_run("reference", server))
    rows.append((f"Long run, {LONG_LOADS} loads: RSS growth from minute 2", growth, growth_r, "%",
                 float("nan"), "< 10 %", growth < 10))
    print(f"long run: VanTrel {samples}, reference {samples_r}", flush=True)

    figures = inprocess(server)
    rows.append(("Open a 32767-address site list", figures.get("sitelist_open_32767", float("nan")),
                 float("nan"), "ms", float("nan"), "< 500 ms",
                 figures.get("sitelist_open_32767", 1e9) < 500))
    rows.append(("One 640 x 480 snapshot of a real page", figures.get("capture_640x480", float("nan")),
                 float("nan"), "ms", float("nan"), "report", True))

    lines = ["# Benchmark results", "", f"Machine: {machine()}", "",
             f"Date: {time.strftime('%Y-%m-%d')}; medians of {RUNS} runs where repeated"
             + (" (quick run)" if QUICK else ""), "",
             "| figure | VanTrel | reference | unit | VanTrel / reference | target | met |",
             "|---|---|---|---|---|---|---|"]
    for name, v, r, unit, ratio, target, ok in rows:
        fmt = lambda x: "-" if x != x else f"{x:.3g}"
        target_text = f"<= {target}" if isinstance(target, float) else target
        lines.append(f"| {name} | {fmt(v)} | {fmt(r)} | {unit} | {fmt(ratio)} | {target_text} | "
                     f"{'yes' if ok else 'NO'} |")
    lines += ["", "Long-run RSS samples (MiB, one a minute): VanTrel "
              + ", ".join(f"{s:.0f}" for s in samples) + "; reference "
              + ", ".join(f"{s:.0f}" for s in samples_r), ""]
    reasons = sorted({error.split(": ", 2)[-1].split(" / ")[0] for error in FAILED_STARTS})
    lines += [f"Runs repeated because the program ended before its window showed: "
              f"{len(FAILED_STARTS)}" + (f" ({'; '.join(reasons)})" if reasons else ""), ""]
    text = "\n".join(lines)
    print("\n" + text)
    with open(os.path.join(ROOT, "bench", "results.md"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    sys.exit(main())
