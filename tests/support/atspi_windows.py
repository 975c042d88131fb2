"""Finding a running program's window in the accessibility tree, shared by
the scripts that read windows as a screen reader does."""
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
