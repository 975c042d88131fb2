#pragma once

class QApplication;

// The main program from its start to its end: one copy per user and desktop,
// ProgramDir, then the main window, loaded before it shows.
int RunPelmoria(QApplication &app);
