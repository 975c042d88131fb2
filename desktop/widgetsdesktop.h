#pragma once

#include "common/desktop.h"

#include <QString>

#include <functional>

class QWidget;

// The desktop of a widgets program: real message boxes, a real end.
class WidgetsDesktop : public Desktop {
public:
    // A box with the prompt as plain text, the title and an OK button only,
    // kept on the screen with its frame;
    // returns when it is closed. Its objectName is MessageBoxName.
    void ShowMessage(const QString &prompt, const QString &title) override;

    // The same box for a program that has no window of its own yet and
    // speaks over another's (a second start): it stands above every window,
    // those kept above others included, and takes the focus.
    void ShowMessageOnTop(const QString &prompt, const QString &title);

    // Flushes the standard streams and leaves the process: no further event,
    // no close handling, no destructors.
    [[noreturn]] void EndProgram() override;

    // The program's own steps; none until it sets them.
    void AfterLoad() override;
    void MissingDirectory() override;
    void SetAfterLoad(std::function<void()> step) { afterLoad_ = std::move(step); }
    void SetMissingDirectory(std::function<void()> step) { missingDirectory_ = std::move(step); }

private:
    void ShowBox(const QString &prompt, const QString &title, QWidget *owner, bool onTop);

    std::function<void()> afterLoad_;
    std::function<void()> missingDirectory_;
};

inline const QString MessageBoxName = QStringLiteral("MessageBox");
