#pragma once

#include <QString>

// What the shared code needs from the program around it. Each program binds
// its own; tests bind a recorder, so that "the program ends here" can be
// watched without ending.
class Desktop {
public:
    virtual ~Desktop();

    // A message box with an OK button only; returns when it is closed.
    virtual void ShowMessage(const QString &prompt, const QString &title) = 0;

    // Ends the program at once: no further event, no close handling.
    // Only a test's binding returns; callers return right after it.
    virtual void EndProgram() = 0;

    // Runs at the end of every LoadSettings.
    virtual void AfterLoad() = 0;

    // Runs when a status is to be posted and the shared directory is missing.
    virtual void MissingDirectory() = 0;
};

// The binding in force. Until a program binds one, messages go to the
// standard error stream and EndProgram ends the process.
Desktop &TheDesktop();

// Binds desktop (not owned); nullptr restores the default.
void BindDesktop(Desktop *desktop);

// The title of every message about a file.
inline const QString FileErrorTitle = QStringLiteral("File ERROR!");
