#include "main/window/presencerules.h"

PresenceWrite NextPresenceWrite(const PresenceFacts &facts, PresenceMemory &memory)
{
    const bool wanted = (facts.lockAway && facts.locked) || (facts.idleAway && facts.idle);
    const bool changed = wanted != memory.wanted;
    memory.wanted = wanted;
    // A status the person wrote, or none at all, is never the keeper's to
    // turn back.
    if (facts.awayDisplayUp || !facts.sharing) {
        memory.written = false;
        return PresenceWrite::None;
    }
    if (!changed)
        return PresenceWrite::None;
    if (wanted)
        return PresenceWrite::Away;
    if (!memory.written)
        return PresenceWrite::None;
    memory.written = false;
    return PresenceWrite::AtSeat;
}

EndStep NextEndStep(const EndFacts &facts)
{
    // A second signal while the first end waits (on a message box, say)
    // ends at once.
    if (facts.ending)
        return EndStep::End;
    const bool sessionEnd = facts.cause == EndCause::SessionEnding || facts.sessionClosing;
    if (!sessionEnd || !facts.homeSwitch)
        return facts.cause == EndCause::Signal ? EndStep::End : EndStep::Nothing;
    if (!facts.sharing || facts.tripInFile)
        return EndStep::End;
    return EndStep::GoHomeAndEnd;
}
