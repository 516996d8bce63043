#!/usr/bin/python3
"""Lines against loads: a headless run against a loopback server that counts every request,
then the results files' lines counted against those requests, by address and outcome.

    bench/truth.py [--copies N] [--users N] [--seconds S] [--hog]

The server's pages are held 0 to 990 ms (ten pages, a hundred ms apart), so that loads end
near the step, before it and after it. --hog runs a busy loop on every core beside the run.
Prints, per page: requests, lines, lines per outcome; then the lines with an empty field
where a record needs one (must be 0), and whether lines and requests agree.
"""
import argparse
import collections
import csv
import glob
import http.server
import multiprocessing
import os
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("BUILD", os.path.join(ROOT, "build"))
REQUIRED = ["time", "address", "outcome", "ms"]


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 256

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.requests = collections.Counter()
        self.lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with self.server.lock:
            self.server.requests[self.path] += 1
        if not self.path.startswith("/held/"):
            self.send_error(404)
            return
        time.sleep(int(self.path.split("/")[2]) / 1000)
        body = (b"<!DOCTYPE html><html><head><title>Held</title></head><body>"
                + b"<p>text</p>" * 50 + b"</body></html>")
        try:
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)
        except OSError:
            pass  # the browser gave the load up

    def log_message(self, *args):
        pass


def hog(stop):
    while not stop.is_set():
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--copies", type=int, default=10)
    parser.add_argument("--users", type=int, default=1)
    parser.add_argument("--seconds", type=int, default=120)
    parser.add_argument("--hog", action="store_true")
    options = parser.parse_args()

    server = Server()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_port}"
    pages = [f"{base}/held/{ms}" for ms in range(0, 1000, 110)]
    work = tempfile.mkdtemp(prefix="vantrel-truth-")
    with open(os.path.join(work, "list.txt"), "w") as f:
        f.write("\r\n".join(pages) + "\r\n")

    stop = multiprocessing.Event()
    hogs = [multiprocessing.Process(target=hog, args=(stop,))
            for _ in range(os.cpu_count() if options.hog else 0)]
    for h in hogs:
        h.start()
    started = time.time()
    run = subprocess.run([os.path.join(BUILD, "vantrel"), "--headless", "--quiet",
                          "--list", os.path.join(work, "list.txt"), "--delay", "1",
                          "--duration", str(options.seconds), "--copies", str(options.copies),
                          "--users", str(options.users),
                          "--results", os.path.join(work, "r.csv")],
                         stderr=subprocess.PIPE, text=True)
    took = time.time() - started
    stop.set()
    for h in hogs:
        h.join()
    server.shutdown()

    lines = collections.Counter()
    outcomes = collections.defaultdict(collections.Counter)
    empty = 0
    files = sorted(glob.glob(os.path.join(work, "r*.csv")))
    for path in files:
        with open(path, newline="") as f:
            for row in csv.DictReader(f):
                if any(not row.get(name) for name in REQUIRED):
                    empty += 1
                path_of = row["address"].replace(base, "")
                lines[path_of] += 1
                outcomes[path_of][row["outcome"]] += 1

    print(f"{options.copies} copies x {options.users} users, {options.seconds} s at delay 1"
          f"{' with a CPU hog on every core' if options.hog else ''}: exit {run.returncode},"
          f" {took:.0f} s, {len(files)} files")
    print(f"{'page':<12} {'requests':>8} {'lines':>6}  outcomes")
    total_requests = total_lines = 0
    for page in pages:
        path = page.replace(base, "")
        total_requests += server.requests[path]
        total_lines += lines[path]
        shown = ", ".join(f"{k} {v}" for k, v in sorted(outcomes[path].items()))
        print(f"{path:<12} {server.requests[path]:>8} {lines[path]:>6}  {shown}")
    others = {p: n for p, n in server.requests.items() if not p.startswith("/held/")}
    print(f"{'total':<12} {total_requests:>8} {total_lines:>6}")
    print(f"other requests (favicons): {sum(others.values())}")
    print(f"lines with an empty required field: {empty}")
    print(f"lines and requests agree: {'yes' if total_lines == total_requests else 'NO'}")
    if run.stderr.strip():
        print("standard error:", run.stderr.strip()[:2000])
    return 0 if total_lines == total_requests and empty == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
