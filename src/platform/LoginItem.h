#pragma once

#include <QString>

#include <optional>

// Starting the program when the user logs in. On Linux desktops this is an XDG autostart
// entry, $XDG_CONFIG_HOME/autostart/zivozodu.desktop, that runs the installed program.
class LoginItem
{
public:
    // `program` is what the entry runs; none looks for the installed `zivozodu` on PATH.
    explicit LoginItem(std::optional<QString> program = std::nullopt);

    // Whether the entry exists and the desktop would run it (not hidden, not switched off).
    bool isEnabled() const;
    // Writes or removes the entry; none on success, else the failure's description.
    std::optional<QString> setEnabled(bool enabled) const;

    QString entryPath() const;

private:
    std::optional<QString> m_program;
};
