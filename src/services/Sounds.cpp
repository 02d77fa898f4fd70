/*
 * Plays event sounds off the GUI thread. play() maps a name to a sound-theme event and queues the
 * call on a one-thread pool, which the destructor drains.
 */
#include "services/Sounds.h"

#include "platform/EventSounds.h"

Sounds::Sounds()
{
    m_thread.setMaxThreadCount(1);
    // A negative timeout keeps the idle thread alive rather than letting it expire between sounds.
    m_thread.setExpiryTimeout(-1);
}

Sounds::~Sounds()
{
    m_thread.waitForDone();
}

QString Sounds::eventId(const QString &name)
{
    if (name == QLatin1String("Tink"))
        return QStringLiteral("screen-capture");
    if (name == QLatin1String("Pop"))
        return QStringLiteral("message-new-instant");
    if (name == QLatin1String("Glass"))
        return QStringLiteral("complete");
    return {};
}

void Sounds::play(const QString &name)
{
    const QString id = eventId(name);
    if (id.isEmpty())
        return;
    m_thread.start([id] { platform::playEventSound(id); });
}
