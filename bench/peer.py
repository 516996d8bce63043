#!/usr/bin/python3
"""The peer in the benchmark: what testers use instead of VanTrel.

Debian's chromium, headless, driven by Debian's chromium-driver through Debian's
python3-selenium (all from `scripts/bootstrap --bench`; nothing is downloaded). Each session
loads URL once every INTERVAL seconds, as VanTrel's cycle does, and prints one line per load:
"<session> <wall ms of the load> <Navigation Timing duration ms>". Runs for DURATION seconds
or LOADS loads per session, whichever comes first.

    peer.py URL [--sessions N] [--duration S] [--loads N] [--interval S]
"""
import argparse
import shutil
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

TIMING = ("const e = performance.getEntriesByType('navigation')[0];"
          "return e ? e.duration : null;")


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--no-first-run", "--disable-extensions",
                     f"--user-data-dir={profile}", "--window-size=640,480"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def session(index, args, lock, ready):
    profile = tempfile.mkdtemp(prefix="vantrel-peer-")
    driver = browser(profile)
    try:
        ready.wait()
        deadline = time.monotonic() + args.duration
        next_load = time.monotonic()
        loads = 0
        while time.monotonic() < deadline and loads < args.loads:
            begin = time.monotonic()
            driver.get(args.url)  # returns once the page's load event has fired
            wall = (time.monotonic() - begin) * 1000
            duration = driver.execute_script(TIMING)
            loads += 1
            with lock:
                print(f"{index} {wall:.1f} {duration if duration is not None else 'nan'}",
                      flush=True)
            next_load += args.interval
            time.sleep(max(0.0, next_load - time.monotonic()))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("url")
    parser.add_argument("--sessions", type=int, default=1)
    parser.add_argument("--duration", type=float, default=60)
    parser.add_argument("--loads", type=int, default=10 ** 9)
    parser.add_argument("--interval", type=float, default=1)
    args = parser.parse_args()
    lock = threading.Lock()
    # Every browser is up before the first load: start-up is not part of the figures.
    ready = threading.Barrier(args.sessions + 1)
    threads = [threading.Thread(target=session, args=(i, args, lock, ready))
               for i in range(args.sessions)]
    for thread in threads:
        thread.start()
    ready.wait()
    print("ready", flush=True)
    for thread in threads:
        thread.join()
    return 0


if __name__ == "__main__":
    sys.exit(main())
