#include "services/HotKeys.h"

#include "platform/GlobalKeys.h"
#include "services/Trace.h"

HotKeys::HotKeys(std::unique_ptr<platform::GlobalKeys> backend, QObject *parent)
    : QObject(parent)
    , m_keys(std::move(backend))
{
    if (m_keys)
        m_keys->setPressHandler([this](quint32 id) { dispatch(id); });
}

HotKeys::~HotKeys()
{
    if (!m_keys)
        return;
    for (quint32 id : std::as_const(m_held))
        m_keys->release(id);
    m_keys->setPressHandler({});
}

bool HotKeys::registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler)
{
    if (m_held.remove(id) && m_keys)
        m_keys->release(id);
    m_combinations.remove(id);
    m_handlers.insert(id, std::move(handler));

    const int status = m_keys ? m_keys->grab(id, keyCode, modifiers) : platform::GlobalKeys::noDisplay;
    if (status != 0) {
        TRACE(QStringLiteral("RegisterEventHotKey id=%1 key=%2 mods=%3 FALHOU status=%4")
                  .arg(id)
                  .arg(keyCode)
                  .arg(modifiers)
                  .arg(status));
        return false;
    }
    m_held.insert(id);
    m_combinations.insert(id, {keyCode, modifiers});
    return true;
}

void HotKeys::unregisterKey(quint32 id)
{
    m_combinations.remove(id);
    if (m_held.remove(id) && m_keys)
        m_keys->release(id);
    m_handlers.remove(id);
}

void HotKeys::dispatch(quint32 id)
{
    const auto it = m_handlers.constFind(id);
    if (it == m_handlers.constEnd())
        return;
    TRACE(QStringLiteral("hotkey id=%1 pressionado").arg(id));
    // Queued on this object: a press still waiting when the program ends is dropped with it.
    QMetaObject::invokeMethod(this, [handler = *it] {
        if (handler)
            handler();
    }, Qt::QueuedConnection);
}

std::optional<quint32> HotKeys::idFor(quint32 keyCode, quint32 modifiers) const
{
    for (auto it = m_combinations.cbegin(); it != m_combinations.cend(); ++it)
        if (it.value() == qMakePair(keyCode, modifiers))
            return it.key();
    return std::nullopt;
}
