/*
 * Turns the desktop's lock, idle time and session end into status file writes and the program's
 * end. Lock signals and timer ticks update locked_ and idle_, then Decide hands them with the
 * switches to NextPresenceWrite and carries out the answer; End does the same with NextEndStep.
 * memory_ lasts between calls, so a repeated tick writes nothing new, and ending_, once set,
 * silences Decide for good.
 */
#include "main/window/presencekeeper.h"

#include "common/desktop.h"
#include "common/lastdestination.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/statusfile.h"
#include "common/statusforms.h"
#include "common/statusparse.h"
#include "controls/checkvalue.h"
#include "controls/dropdowncombo.h"
#include "desktop/endsignals.h"
#include "desktop/presence.h"
#include "main/away/pelmoriablack.h"
#include "main/window/pelmoria_fast.h"
#include "os/saferead.h"

#include <QCheckBox>
#include <QTimer>

namespace {

// A status file is a few lines; more is none of ours.
constexpr qint64 StatusReadLimit = 64 * 1024;

// A file that cannot be read counts as no trip, so it does not hold back 帰宅 at a session's end.
bool TripInStatusFile()
{
    const ReadResult read = ReadRegularFile(StatusFilePath(), StatusReadLimit);
    return read.outcome == ReadOutcome::Ok && ParseStatusBytes(read.bytes, read.truncated).state == StatusState::Trip;
}

} // namespace

PresenceKeeper::PresenceKeeper(PresenceSource *source, pelmoria_fast *window, QObject *parent)
    : QObject(parent), source_(source), window_(window), idleTimer_(new QTimer(this))
{
    idleTimer_->setInterval(IdlePollMs);
    connect(idleTimer_, &QTimer::timeout, this, &PresenceKeeper::PollIdle);
    connect(source_, &PresenceSource::lockedChanged, this, &PresenceKeeper::LockedChanged);
    connect(source_, &PresenceSource::sessionEnding, this, [this] { End(EndCause::SessionEnding); });
    endSignals_ = new EndSignals([this] { End(EndCause::Signal); }, this);
    // Last, because it may start the timer and runs Decide. locked_ and idle_ are still false
    // here, so nothing is written.
    Apply(LoadPresenceSettings());
}

PresenceKeeper::~PresenceKeeper() = default;

bool PresenceKeeper::SignalsArmed() const
{
    return endSignals_->Armed();
}

void PresenceKeeper::Apply(const PresenceSettings &settings)
{
    switches_ = settings;
    if (!switches_.idleAway) {
        idleTimer_->stop();
        // Otherwise switching idle away on again later would act on the old answer before the
        // first new look.
        idle_ = false;
    } else if (!idleTimer_->isActive()) {
        idleTimer_->start();
    }
    Decide();
}

bool PresenceKeeper::PollingIdle() const
{
    return idleTimer_->isActive();
}

void PresenceKeeper::LockedChanged(bool locked)
{
    locked_ = locked;
    Decide();
}

void PresenceKeeper::PollIdle()
{
    if (!switches_.idleAway)
        return;
    // A window system that cannot tell counts as input.
    const int seconds = source_->IdleSeconds();
    // With idleMinutes at 5, 299 seconds is not idle and 300 is. The away status can lag by one
    // poll, about three seconds.
    idle_ = seconds >= 0 && seconds >= switches_.idleMinutes * 60;
    Decide();
}

void PresenceKeeper::Decide()
{
    // A lock or unlock during the end must not write over 帰宅.
    if (ending_)
        return;
    PresenceFacts facts;
    facts.locked = locked_;
    facts.idle = idle_;
    facts.lockAway = switches_.lockAway;
    facts.idleAway = switches_.idleAway;
    facts.sharing = Settings.dir_ckeck;
    facts.awayDisplayUp = window_->Away() != nullptr;
    // With both switches on, idle time writes Away once; a lock that follows changes nothing, and
    // the at-seat line waits until both are over.
    switch (NextPresenceWrite(facts, memory_)) {
    case PresenceWrite::None:
        break;
    case PresenceWrite::Away: {
        // Through Execute's writer, the window left as it is: the desktop's
        // lock covers the screen already.
        const QString text = ComposeStatusText(switches_.awayText + StatusForms::AutoMark, QString(),
                                               CheckValue(window_->Check1) == 1, false);
        // After a failed write this stays false, and the return posts no at-seat line.
        memory_.written = PostStatus(text);
        break;
    }
    case PresenceWrite::AtSeat:
        PostAtSeat();
        break;
    }
}

void PresenceKeeper::End(EndCause cause)
{
    EndFacts facts;
    facts.cause = cause;
    // Lets a signal that arrives while the session closes count as the session's end, so it can
    // still write 帰宅.
    facts.sessionClosing = source_->SessionClosing();
    facts.homeSwitch = switches_.sessionEndHome;
    facts.sharing = Settings.dir_ckeck;
    // The file is read only when the answer can matter: not without sharing, nor on a second end.
    facts.tripInFile = facts.sharing && !ending_ && TripInStatusFile();
    facts.ending = ending_;
    const EndStep step = NextEndStep(facts);
    if (step == EndStep::Nothing)
        return;
    // Set before the steps below, so that a signal arriving during them ends the program without
    // writing again.
    ending_ = true;
    if (pelmoriablack *away = window_->Away())
        away->LetGoOfTheDesktop();
    if (step == EndStep::GoHomeAndEnd) {
        // As 帰宅終了 writes it; a missing shared directory opens no
        // warning that would only go with the program.
        SaveLastDestination(window_->message->currentText(), CheckValue(window_->Check1));
        if (DirExists(Settings.ikisaki_dir) == 1)
            WriteStatusFile(WentHomeText());
    }
    TheDesktop().EndProgram();
}
