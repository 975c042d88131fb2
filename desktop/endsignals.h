#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// While it lives, SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, Ctrl+C)
// do not kill the program where it stands: each runs onSignal on the event
// loop instead. The handling they had before comes back at its end. One at a
// time. A signal ignored when it starts (nohup) stays ignored.
class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(std::function<void()> onSignal, QObject *parent = nullptr);
    ~EndSignals() override;

    // Whether the handlers are in place (a pipe could be made).
    bool Armed() const { return notifier_ != nullptr; }

private:
    std::function<void()> onSignal_;
    QSocketNotifier *notifier_ = nullptr;
};
