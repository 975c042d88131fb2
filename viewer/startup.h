#pragma once

#include <memory>

class Pelmoria_view;
class QApplication;

// The viewer from its start to its end: one copy per user and desktop,
// ProgramDir, the settings, then the window on the shared directory.
int RunPelmoriaView(QApplication &app);

// The start after ProgramDir is set: the settings, the window loaded, on the
// shared directory and shown, and the warning when that directory is
// missing. Null when the program ended in it (no settings file).
std::unique_ptr<Pelmoria_view> OpenViewer();
