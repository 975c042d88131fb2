#!/usr/bin/python3
"""Reads and drives a dialog of a running program through the accessibility
tree, as a screen reader does.

  a11y_dialogs.py PID TITLE tabs           every page tab: name TAB selected
  a11y_dialogs.py PID TITLE press ROLE NAME  the press action of the first
                                           control on show with that role
                                           and name
  a11y_dialogs.py PID TITLE items ROLE N   the names of the entries of the
                                           N-th control of that role (from
                                           1): "list" or "combo box"
  a11y_dialogs.py PID TITLE showing ROLE NAME  exits 0 when such a control
                                           is on show

Waits up to 10 seconds for the window; exits 1 when it does not come or
what is asked for is not there.
"""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_windows import find, wait_window  # noqa: E402


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == 'Press':
            action.doAction(i)
            return True
    return False


def main():
    pid, title, what = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    top = wait_window(pid, title)
    if top is None:
        sys.exit(1)
    if what == 'tabs':
        for lst in find(top, 'page tab list', []):
            for tab in lst:
                selected = tab.getState().contains(pyatspi.STATE_SELECTED)
                print('%s\t%d' % (tab.name, 1 if selected else 0))
    elif what == 'press':
        found = find(top, sys.argv[4], [], sys.argv[5])
        if not found or not press(found[0]):
            sys.exit(1)
    elif what == 'items':
        found = find(top, sys.argv[4], [])
        index = int(sys.argv[5]) - 1
        if index >= len(found):
            sys.exit(1)
        node = found[index]
        # A combo box holds its entries in a list of its own.
        if node.getRoleName() == 'combo box':
            node = next((c for c in node if c is not None and c.getRoleName() == 'list'), None)
            if node is None:
                sys.exit(1)
        for item in node:
            if item is not None:
                print(item.name)
    elif what == 'showing':
        sys.exit(0 if find(top, sys.argv[4], [], sys.argv[5]) else 1)
    else:
        sys.exit(2)


if __name__ == '__main__':
    main()
