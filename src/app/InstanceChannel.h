#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;

// One running instance per user. The first instance listens on a local socket in a folder
// only this user can reach ($XDG_RUNTIME_DIR/zivozodu, owner and mode checked); a later start
// hands its arguments over and exits.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The socket's path, or none when no private folder can be had.
    static std::optional<QString> socketPath();

    // Gives `arguments` to the running instance; true when one took them.
    static bool handOver(const QStringList &arguments);

    // Starts listening (a stale socket of an instance that is gone is replaced); false when
    // that is not possible, and the program then runs on without it.
    bool listen();

signals:
    // Arguments handed over by a later start (the program's name left out).
    void received(const QStringList &arguments);

private:
    QLocalServer *m_server = nullptr;
};
