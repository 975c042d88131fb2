#!/usr/bin/env python3
"""Run by hand, by the performance report: the floor a board is measured
against, a plain poller of a directory of status files. Each poll lists the
directory, looks at every entry, reads only the files whose time, size or
inode changed, and keeps each person's lines decoded.

  python_poller.py DIR once       one poll from nothing, then idle polls:
                                  "first: MS ms", "idle: MS ms" (the median
                                  of five: a share's client is still busy
                                  after the first), "resident: KIB KiB"
  python_poller.py DIR poll SECS  polls every 2 s for SECS seconds (for the
                                  share's daemons' cost beside the board's),
                                  "ready" once its first poll is in
  python_poller.py DIR watch NAME polls every 2 s until NAME's content
                                  changes, then prints "changed"
"""
import os
import sys
import time

rows = {}


def poll(directory):
    seen = set()
    with os.scandir(directory) as entries:
        for entry in entries:
            if not entry.name.lower().endswith(".txt"):
                continue
            st = entry.stat(follow_symlinks=False)
            stamp = (st.st_mtime_ns, st.st_size, st.st_ino)
            seen.add(entry.name)
            known = rows.get(entry.name)
            if known is not None and known[0] == stamp:
                continue
            try:
                with open(entry.path, "rb") as f:
                    lines = f.read(16384).decode("cp932", "replace").split("\r\n")
            except OSError:
                continue
            rows[entry.name] = (stamp, lines)
    for name in [n for n in rows if n not in seen]:
        del rows[name]


def resident_kib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    directory, mode = sys.argv[1], sys.argv[2]
    if mode == "once":
        start = time.monotonic()
        poll(directory)
        first = time.monotonic() - start
        idles = []
        for _ in range(5):
            start = time.monotonic()
            poll(directory)
            idles.append(time.monotonic() - start)
        print("first: %.1f ms" % (first * 1000))
        print("idle: %.1f ms" % (sorted(idles)[2] * 1000))
        print("resident: %d KiB" % resident_kib())
    elif mode == "poll":
        poll(directory)
        print("ready", flush=True)
        end = time.monotonic() + float(sys.argv[3])
        while time.monotonic() < end:
            time.sleep(2)
            poll(directory)
    elif mode == "watch":
        poll(directory)
        before = rows.get(sys.argv[3])
        while rows.get(sys.argv[3]) == before:
            time.sleep(2)
            poll(directory)
        print("changed", flush=True)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
