#include "board/core/boardoptions.h"

#include <QCommandLineParser>

BoardOptions ParseBoardOptions(const QStringList &arguments)
{
    BoardOptions options;
    QCommandLineParser parser;
    const QCommandLineOption share(QStringLiteral("share"), QStringLiteral("共有ディレクトリ"), QStringLiteral("DIR"));
    const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("読み直す間隔（秒）"),
                                      QStringLiteral("SECONDS"));
    const QCommandLineOption reception(QStringLiteral("reception"), QStringLiteral("受付表示"));
    const QCommandLineOption serve(QStringLiteral("serve"), QStringLiteral("ウェブページで見せる（既定は 127.0.0.1）"),
                                   QStringLiteral("[ADDRESS:]PORT"));
    const QCommandLineOption noWindow(QStringLiteral("no-window"), QStringLiteral("ウィンドウを出さずにウェブページだけ"));
    parser.addOptions({share, interval, reception, serve, noWindow});
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("不明な引数: ") + parser.positionalArguments().join(QLatin1Char(' '));
        return options;
    }
    options.share = parser.value(share);
    options.reception = parser.isSet(reception);
    options.serve = parser.value(serve);
    options.noWindow = parser.isSet(noWindow);
    if (parser.isSet(interval)) {
        bool ok = false;
        const double seconds = parser.value(interval).toDouble(&ok);
        if (!ok || !(seconds >= 0.1 && seconds <= 3600)) {
            options.error = QStringLiteral("--interval は 0.1 から 3600 までの秒数です");
            return options;
        }
        options.intervalMs = int(seconds * 1000 + 0.5);
    }
    return options;
}
