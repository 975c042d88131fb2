#include "board/core/boardoptions.h"

namespace {

enum class Takes { Nothing, Value };

struct Known {
    const char *name;
    Takes takes;
};

constexpr Known Options[] = {
    {"share", Takes::Value}, {"interval", Takes::Value},    {"reception", Takes::Nothing},
    {"serve", Takes::Value}, {"no-window", Takes::Nothing}, {"allow-host", Takes::Value},
    {"allow-messages", Takes::Nothing},
};

const Known *Find(const QString &name)
{
    for (const Known &k : Options) {
        if (name == QLatin1String(k.name))
            return &k;
    }
    return nullptr;
}

} // namespace

// Read by hand rather than by QCommandLineParser, whose messages are
// English: every message here is Japanese, like the rest of the programs.
BoardOptions ParseBoardOptions(const QStringList &arguments)
{
    BoardOptions options;
    QStringList stray;
    QString intervalText;
    bool intervalGiven = false;
    bool optionsEnd = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (optionsEnd || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            stray << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        const QString spelled = equals < 0 ? arg : arg.left(equals);
        const Known *known = spelled.startsWith(QLatin1String("--")) ? Find(spelled.mid(2)) : nullptr;
        if (!known) {
            options.error = QStringLiteral("不明なオプション: ") + spelled;
            return options;
        }
        QString value;
        if (known->takes == Takes::Nothing) {
            if (equals >= 0) {
                options.error = spelled + QStringLiteral(" に値は付きません");
                return options;
            }
        } else if (equals >= 0) {
            value = arg.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            options.error = spelled + QStringLiteral(" には値が要ります");
            return options;
        }
        const QLatin1String name(known->name);
        if (name == QLatin1String("share")) {
            options.share = value;
        } else if (name == QLatin1String("interval")) {
            intervalText = value;
            intervalGiven = true;
        } else if (name == QLatin1String("reception")) {
            options.reception = true;
        } else if (name == QLatin1String("serve")) {
            options.serve = value;
        } else if (name == QLatin1String("allow-host")) {
            if (value.isEmpty() || value.contains(QLatin1Char(' ')) || value.contains(QLatin1Char('/'))) {
                options.error = QStringLiteral("--allow-host にはホスト名を書きます: ") + value;
                return options;
            }
            options.allowHosts << value;
        } else if (name == QLatin1String("allow-messages")) {
            options.allowMessages = true;
        } else {
            options.noWindow = true;
        }
    }
    if (!stray.isEmpty()) {
        options.error = QStringLiteral("不明な引数: ") + stray.join(QLatin1Char(' '));
        return options;
    }
    // The page writes only where it is served.
    if (options.allowMessages && options.serve.isEmpty()) {
        options.error = QStringLiteral("--allow-messages には --serve が要ります");
        return options;
    }
    if (intervalGiven) {
        bool ok = false;
        const double seconds = intervalText.toDouble(&ok);
        if (!ok || !(seconds >= 0.1 && seconds <= 3600)) {
            options.error = QStringLiteral("--interval は 0.1 から 3600 までの秒数です");
            return options;
        }
        options.intervalMs = int(seconds * 1000 + 0.5);
    }
    return options;
}
