/*
 * Manages an XDG autostart desktop entry in the user's config directory. isEnabled reads the
 * entry's flags, and setEnabled writes the entry or removes it. Exec uses the program given at
 * construction, or else the one found on PATH.
 */
#include "platform/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A desktop entry's Exec value: the program in double quotes, with the characters the
// desktop-entry format reserves inside them escaped.
QString quotedProgram(const QString &path)
{
    // Backslashes are escaped first, so the backslashes added for the other characters are not
    // doubled. For example, a"b becomes "a\"b".
    QString escaped = path;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'`', QStringLiteral("\\`"))
        .replace(u'$', QStringLiteral("\\$"));
    return u'"' + escaped + u'"';
}

} // namespace

LoginItem::LoginItem(std::optional<QString> program)
    : m_program(std::move(program))
{
}

QString LoginItem::entryPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/autostart/zivozodu.desktop");
}

bool LoginItem::isEnabled() const
{
    // A missing entry counts as disabled.
    if (!QFileInfo(entryPath()).isFile())
        return false;
    QSettings entry(entryPath(), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    const auto flag = [&entry](const char *key) { return entry.value(QLatin1String(key)).toString().trimmed().toLower(); };
    // Keys are compared trimmed and lowercased. A missing key reads as an empty string and so does
    // not disable the entry.
    return flag("Hidden") != QLatin1String("true") && flag("X-GNOME-Autostart-enabled") != QLatin1String("false");
}

std::optional<QString> LoginItem::setEnabled(bool enabled) const
{
    const QString path = entryPath();
    if (!enabled) {
        QFile entry(path);
        // Disabling when there is no entry still succeeds.
        if (entry.exists() && !entry.remove())
            return entry.errorString();
        return std::nullopt;
    }
    const QString program = m_program.value_or(QStandardPaths::findExecutable(QStringLiteral("zivozodu")));
    // This fails when neither the given program nor the PATH search yields an executable file.
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return QStringLiteral("o Zivozodu não está instalado");
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("a pasta %1 não pôde ser criada").arg(QFileInfo(path).path());
    // QSaveFile replaces the entry only on commit, so a failed write leaves the previous entry in
    // place.
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly))
        return entry.errorString();
    const QByteArray text = "[Desktop Entry]\nType=Application\nName=Zivozodu\nComment=Capturas de tela na bandeja\n"
                            "Exec=" + quotedProgram(program).toUtf8() + "\nIcon=zivozodu\nTerminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n";
    if (entry.write(text) != text.size() || !entry.commit())
        return entry.errorString();
    return std::nullopt;
}
