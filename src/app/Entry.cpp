#include "app/Entry.h"

#include <QDir>

std::optional<QString> renderShotsFolder(const QStringList &arguments)
{
    // Element 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != QLatin1String("--render-shots"))
            continue;
        if (i + 1 < arguments.size())
            return arguments[i + 1];
        return std::nullopt;
    }
    return std::nullopt;
}

bool isProgramURL(const QString &argument)
{
    return argument.startsWith(QLatin1String("zivozodu:"), Qt::CaseInsensitive);
}

QStringList programURLs(const QStringList &arguments)
{
    QStringList urls;
    for (const QString &argument : arguments)
        if (isProgramURL(argument))
            urls << argument;
    return urls;
}

int runDemoMode(const QString &folder)
{
    // The renderer is not part of this build yet: the folder is prepared and left empty.
    QDir().mkpath(QDir::current().absoluteFilePath(folder));
    return 0;
}
