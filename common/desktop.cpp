/*
 * Holds the desktop the program talks to, with one on standard error until another is bound.
 */
#include "common/desktop.h"

#include <cstdio>
#include <cstdlib>

Desktop::~Desktop() = default;

namespace {

class StandardErrorDesktop final : public Desktop {
public:
    void ShowMessage(const QString &prompt, const QString &title) override
    {
        std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), prompt.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    void EndProgram() override
    {
        // _Exit runs no destructors or exit handlers, so open streams are flushed first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    void AfterLoad() override {}
    void MissingDirectory() override {}
};

StandardErrorDesktop fallback;
Desktop *bound = nullptr;

} // namespace

Desktop &TheDesktop()
{
    return bound ? *bound : fallback;
}

void BindDesktop(Desktop *desktop)
{
    // Not owned: it must outlive its use here; nullptr restores the fallback.
    bound = desktop;
}
