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
    const quint64 write = ++m_writes;
    QFuture<bool> storing = QtConcurrent::run(&m_pool, [account = m_account, value] {
        return Keychain::set(value, account, Keychain::userWaitMs);
    });
    storing.then(this, [this, write, value](bool stored) {
        if (write != m_writes)
            return; // a later write decides what the keyring holds
        m_failed = !stored;
        emit written(stored, value);
    });
}

QFuture<void> KeychainWriter::settled()
{
    return QtConcurrent::run(&m_pool, [] {});
}
