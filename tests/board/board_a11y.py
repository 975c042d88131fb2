#!/usr/bin/python3
"""Reads the board's table through the accessibility tree.

  board_a11y.py PID TITLE_PREFIX rows
      every row, its cells joined by tabs, one a line
  board_a11y.py PID TITLE_PREFIX wait REGEX SECONDS [SINCE]
      waits until a row matches REGEX (Python, searched in the tab-joined
      line); prints the seconds since SINCE (a time.time() value, default
      the start) when it does, exits 1 when SECONDS pass first
  board_a11y.py PID TITLE_PREFIX gone REGEX SECONDS [SINCE]
      the same, until no row matches
  board_a11y.py PID TITLE_PREFIX where REGEX
      the centre of the first matching row's first cell on the screen,
      "X Y"; exits 1 when no row matches

The program runs with QT_ACCESSIBILITY=1 and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
on a session bus with the accessibility bus started.
"""
import re
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_windows import window  # noqa: E402


def table_of(node):
    for child in node:
        if child is None:
            continue
        if child.getRoleName() == 'table':
            return child
        found = table_of(child)
        if found is not None:
            return found
    return None


def rows(table):
    t = table.queryTable()
    out = []
    for r in range(t.nRows):
        cells = []
        for c in range(t.nColumns):
            cell = t.getAccessibleAt(r, c)
            cells.append('' if cell is None else cell.name)
        out.append('\t'.join(cells))
    return out


def main():
    pid, prefix, what = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    start = time.time()
    table = None
    while table is None and time.time() - start < 15:
        top = window(pid, lambda name: name.startswith(prefix))
        table = table_of(top) if top is not None else None
        if table is None:
            time.sleep(0.1)
    if table is None:
        sys.exit(1)
    if what == 'rows':
        sys.stdout.write(''.join(line + '\n' for line in rows(table)))
        return
    pattern = re.compile(sys.argv[4])
    if what == 'where':
        t = table.queryTable()
        for r, line in enumerate(rows(table)):
            if pattern.search(line):
                box = t.getAccessibleAt(r, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print('%d %d' % (box.x + box.width // 2, box.y + box.height // 2))
                return
        sys.exit(1)
    limit = float(sys.argv[5])
    since = float(sys.argv[6]) if len(sys.argv) > 6 else start
    want = what == 'wait'
    while True:
        try:
            found = any(pattern.search(line) for line in rows(table))
        except Exception:
            found = not want
        if found == want:
            print('%.2f' % (time.time() - since))
            return
        if time.time() - since > limit:
            sys.exit(1)
        time.sleep(0.05)


if __name__ == '__main__':
    main()
