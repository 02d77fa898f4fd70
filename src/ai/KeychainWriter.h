#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

// One secret edited in the settings window (an API key, the share key). Reads and writes go
// to a thread of their own, one at a time in the order typed, so the window never waits for
// the keyring; a write may wait for the user to unlock the keyring (`Keychain::userWaitMs`).
// Every write reports whether the keyring now holds the value: a key is never lost silently.
class KeychainWriter : public QObject
{
    Q_OBJECT

public:
    // The line the settings show when a key could not be stored.
    static QString failureMessage();

    explicit KeychainWriter(QString account, QObject *parent = nullptr);
    // Waits for the writes still queued: a key typed last is stored before the window goes.
    ~KeychainWriter() override;

    // The stored value, after the writes queued so far.
    QFuture<std::optional<QString>> read();
    // Stores `value` as given (empty deletes it); `written` follows.
    void write(const QString &value);
    // Settles once the writes queued so far have ended.
    QFuture<void> settled();

    // Whether the latest write failed (until a later one succeeds).
    bool lastWriteFailed() const { return m_failed; }

signals:
    // The latest write queued so far ended; earlier ones are not reported.
    void written(bool stored, const QString &value);

private:
    QString m_account;
    QThreadPool m_pool;
    quint64 m_writes = 0;
    bool m_failed = false;
};
