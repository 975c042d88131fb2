#!/usr/bin/python3
"""Reads a running program's window through the accessibility tree.

  a11y.py PID TITLE items N   the entries of the window's N-th list (from 1),
                              one a line: name, centre x, centre y (tabs)
  a11y.py PID TITLE text N    the text of its N-th text box, as it stands
  a11y.py PID TITLE texts     the text of every text box on show, one a line
  a11y.py PID TITLE labels    the name of every label on show, one a line
  a11y.py PID TITLE enter TEXT puts TEXT into the text box that has the
                              focus, as an input method hands over what
                              was composed; exits 1 when none has it

Only what is on show counts (a tab page behind another is left out). The
program must run with QT_ACCESSIBILITY=1 and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
on a session bus with the accessibility bus started. Waits up to 10 seconds
for the program to show the window; exits 1 when it does not.
"""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_windows import find, wait_window  # noqa: E402


def centre(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def main():
    pid, title, what = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    top = wait_window(pid, title)
    if top is None:
        sys.exit(1)
    out = []
    if what == 'items':
        lists = find(top, 'list', [])
        for item in lists[int(sys.argv[4]) - 1]:
            if item is not None:
                x, y = centre(item)
                out.append('%s\t%d\t%d\n' % (item.name, x, y))
    elif what == 'text':
        out.append(text_of(find(top, 'text', [])[int(sys.argv[4]) - 1]))
    elif what == 'texts':
        for node in find(top, 'text', []):
            out.append(text_of(node).replace('\n', '\\n') + '\n')
    elif what == 'enter':
        focused = [node for node in find(top, 'text', [])
                   if node.getState().contains(pyatspi.STATE_FOCUSED)]
        if not focused:
            sys.exit(1)
        focused[0].queryEditableText().setTextContents(sys.argv[4])
    elif what == 'labels':
        for node in find(top, 'label', []):
            out.append(node.name.replace('\n', '\\n') + '\n')
    else:
        sys.exit(2)
    sys.stdout.write(''.join(out))


if __name__ == '__main__':
    main()
