#pragma once

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>

// One secret edited in the settings window (an API key, the share key). Reads and writes go
// to a thread of their own, one at a time in the order typed, so the window never waits for
// the keyring; a write may wait for the user to unlock the keyring (`Keychain::userWaitMs`).
// Writes typed while another is under way collapse into the latest one: each keystroke is a
// write, and only the last value matters. The latest write reports whether the keyring now
// holds its value: a key is never lost silently.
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

signals:
    // The latest write queued so far ended; earlier ones are not reported.
    void written(bool stored, const QString &value);

private:
    // The write waiting for the keyring thread, shared with it.
    struct Pending {
        QMutex mutex;
        QString value;
        quint64 number = 0;
        bool queued = false; // a task on the thread will take the value
    };

    QString m_account;
    QThreadPool m_pool;
    std::shared_ptr<Pending> m_pending = std::make_shared<Pending>();
    quint64 m_writes = 0;
};
