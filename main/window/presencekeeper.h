#pragma once

#include "common/presencesettings.h"
#include "main/window/presencerules.h"

#include <QObject>

class EndSignals;
class PresenceSource;
class QTimer;
class pelmoria_fast;

// Keeps the status file as true as the desktop can tell: its lock and idle
// time write the away status (and, when they end, the at-seat line again),
// the session's end writes 帰宅. It also holds the program's end signals for
// the whole run: a signal outside a session's end ends the program as it
// always did, the away display first letting go of the desktop.
class PresenceKeeper : public QObject {
    Q_OBJECT
public:
    // source and window outlive the keeper. The switches from the file.
    PresenceKeeper(PresenceSource *source, pelmoria_fast *window, QObject *parent = nullptr);
    ~PresenceKeeper() override;

    // The switches as the settings window saved them.
    void Apply(const PresenceSettings &settings);
    const PresenceSettings &Switches() const { return switches_; }

    // One look at the idle time (the timer's tick).
    void PollIdle();
    // The idle time is looked at only while its switch is on.
    bool PollingIdle() const;
    static constexpr int IdlePollMs = 3000;

    // Whether the end signals could be caught.
    bool SignalsArmed() const;

private:
    void LockedChanged(bool locked);
    void Decide();
    void End(EndCause cause);

    PresenceSource *source_;
    pelmoria_fast *window_;
    PresenceSettings switches_;
    PresenceMemory memory_;
    bool locked_ = false;
    bool idle_ = false;
    bool ending_ = false;
    QTimer *idleTimer_;
    EndSignals *endSignals_;
};
