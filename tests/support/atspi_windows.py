"""Finding a running program's window in the accessibility tree, shared by
the scripts that read windows as a screen reader does."""
import time

import pyatspi


def window(pid, matches):
    """The first top-level window of process pid whose name matches(name)."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        try:
            if app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for top in app:
            if top is not None and matches(top.name):
                return top
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def wait_window(pid, title):
    """The window named title of process pid, waiting up to 10 seconds for
    it; None when it does not come."""
    for _ in range(100):
        top = window(pid, lambda name: name == title)
        if top is not None:
            return top
        time.sleep(0.1)
    return None


def find(node, role, found, name=None):
    """Appends to found every control on show under node with that role (and
    name), not looking inside one that matches."""
    for child in node:
        if child is None or not showing(child):
            continue
        if child.getRoleName() == role and (name is None or child.name == name):
            found.append(child)
        else:
            find(child, role, found, name)
    return found
