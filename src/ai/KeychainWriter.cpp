/*
 * Runs keyring reads and writes for one account on a single-thread pool, in queued order. Each
 * write leaves its value in the shared Pending slot and queues a task only when none is waiting;
 * that task takes the newest value when it starts. Only the newest write emits written.
 */
#include "ai/KeychainWriter.h"

#include "ai/Keychain.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

QString KeychainWriter::failureMessage()
{
    return QStringLiteral("Não foi possível guardar a chave no chaveiro do sistema. Verifique se ele está "
                          "ativo e desbloqueado e tente de novo.");
}

KeychainWriter::KeychainWriter(QString account, QObject *parent)
    : QObject(parent)
    , m_account(std::move(account))
{
    // One thread keeps reads, writes and settled() in call order.
    m_pool.setMaxThreadCount(1);
}

KeychainWriter::~KeychainWriter()
{
    m_pool.waitForDone();
}

QFuture<std::optional<QString>> KeychainWriter::read()
{
    return QtConcurrent::run(&m_pool, [account = m_account] { return Keychain::get(account); });
}

void KeychainWriter::write(const QString &value)
{
    const quint64 number = ++m_writes;
    {
        QMutexLocker locker(&m_pending->mutex);
        m_pending->value = value;
        m_pending->number = number;
        // E.g. writes 1, 2 and 3 typed before the queued task starts: that task stores the third
        // value under number 3.
        if (m_pending->queued)
            return; // the task already queued stores this value instead
        m_pending->queued = true;
    }
    struct Outcome {
        bool stored;
        quint64 number;
        QString value;
    };
    QFuture<Outcome> storing = QtConcurrent::run(&m_pool, [pending = m_pending, account = m_account] {
        QString value;
        quint64 number;
        {
            QMutexLocker locker(&pending->mutex);
            value = pending->value;
            number = pending->number;
            pending->queued = false;
        }
        return Outcome {Keychain::set(value, account, Keychain::userWaitMs), number, value};
    });
    storing.then(this, [this](const Outcome &outcome) {
        if (outcome.number != m_writes)
            return; // a later write decides what the keyring holds
        emit written(outcome.stored, outcome.value);
    });
}

QFuture<void> KeychainWriter::settled()
{
    // An empty task settles only after every task queued before it, since the pool has one thread.
    return QtConcurrent::run(&m_pool, [] {});
}
