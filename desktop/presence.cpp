#include "desktop/presence.h"

PresenceSource::~PresenceSource() = default;

namespace {
// Until the system's sources come: a desktop that tells nothing.
class SilentPresence : public PresenceSource {
public:
    using PresenceSource::PresenceSource;
    int IdleSeconds() const override { return -1; }
    bool SessionClosing() const override { return false; }
    QStringList LockSources() const override { return {}; }
};
} // namespace

PresenceSource *MakeDesktopPresence(QObject *parent)
{
    return new SilentPresence(parent);
}
