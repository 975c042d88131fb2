#pragma once

class QWidget;

// Makes the window's next showing a normal one, not minimised, whatever
// state it had: after a minimise that the desktop undid, X11 windows keep
// asking the window manager to map them minimised.
void ShowNextInNormalState(QWidget *window);

// The system's part: the start state the system keeps apart from Qt's.
void ResetSystemStartState(QWidget *window);
