/*
 * Keeps three views of each shortcut id: the combination it asks for, whether it owns that
 * combination, and whether it was refused for a missing key. Registration, keymap changes and
 * resumption all grab through take. The backend reports presses back through dispatch. Suspensions
 * nest by counting: the first one releases every grab and the last one retakes every owned id,
 * while calls made in between only update the sets. Every refusal passes through refuse, which
 * traces it and emits refused.
 */
#include "services/HotKeys.h"

#include "platform/GlobalKeys.h"
#include "services/Trace.h"

HotKeys::HotKeys(std::unique_ptr<platform::GlobalKeys> backend, QObject *parent)
    : QObject(parent)
    , m_keys(std::move(backend))
{
    // Without a backend no handlers are installed. Registrations are still recorded, and take then
    // reports noDisplay.
    if (!m_keys)
        return;
    m_keys->setPressHandler([this](quint32 id) { dispatch(id); });
    m_keys->setKeymapHandler([this] { keymapChanged(); });
    // A combination accepted first and refused later by the desktop is no longer held.
    m_keys->setRefusalHandler([this](quint32 id, int status) {
        // A refusal while suspended, or for an id that is no longer owned, emits nothing.
        if (!isSuspended() && m_owned.remove(id))
            refuse(id, status);
    });
}

HotKeys::~HotKeys()
{
    if (!m_keys)
        return;
    // While suspended, suspend already released every grab.
    if (!isSuspended())
        for (quint32 id : std::as_const(m_owned))
            m_keys->release(id);
    // These handlers capture this, so they are cleared before the owned backend is destroyed.
    m_keys->setPressHandler({});
    m_keys->setKeymapHandler({});
    m_keys->setRefusalHandler({});
}

bool HotKeys::registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler)
{
    // While suspended nothing is grabbed, so only ownership is dropped.
    if (m_owned.remove(id) && m_keys && !isSuspended())
        m_keys->release(id);
    m_handlers.insert(id, std::move(handler));
    m_missingKey.remove(id);
    m_wanted.insert(id, Combination(keyCode, modifiers));
    // For example, id 2 asking for id 1's combination is refused with -3 and left out of m_owned.
    // Its handler and wanted combination stay, but it is never retried automatically.
    if (heldByAnother(id)) {
        refuse(id, heldByAnotherId);
        return false;
    }
    m_owned.insert(id);
    // While suspended the id is only marked as owned, and resume grabs it later.
    return (isSuspended() && m_keys) || take(id);
}

bool HotKeys::heldByAnother(quint32 id) const
{
    for (quint32 other : m_owned)
        if (other != id && m_wanted.value(other) == m_wanted.value(id))
            return true;
    return false;
}

bool HotKeys::take(quint32 id)
{
    const Combination combination = m_wanted.value(id);
    const int status = m_keys ? m_keys->grab(id, combination.first, combination.second) : platform::GlobalKeys::noDisplay;
    if (status == 0) {
        m_missingKey.remove(id);
        return true;
    }
    // A refused id stops owning its combination. Only one refused for a missing key is retried by
    // keymapChanged.
    m_owned.remove(id);
    if (status == platform::GlobalKeys::unknownKey)
        m_missingKey.insert(id);
    else
        m_missingKey.remove(id);
    refuse(id, status);
    return false;
}

// The backend gave every combination back; each is taken again on the keys' new codes, and a
// key the old layout lacked may exist now.
void HotKeys::keymapChanged()
{
    TRACE(QStringLiteral("teclado mudou: atalhos registrados de novo"));
    if (isSuspended())
        return; // taken when the suspension ends
    // take changes m_owned and m_missingKey but not m_wanted, so this iteration stays valid.
    for (auto it = m_wanted.cbegin(); it != m_wanted.cend(); ++it) {
        const quint32 id = it.key();
        if (m_owned.contains(id)) {
            take(id);
        } else if (m_missingKey.contains(id) && !heldByAnother(id)) {
            // The id is inserted first because take removes it again if the grab fails.
            m_owned.insert(id);
            take(id);
        }
    }
}

void HotKeys::refuse(quint32 id, int status)
{
    const Combination combination = m_wanted.value(id);
    TRACE(QStringLiteral("RegisterEventHotKey id=%1 key=%2 mods=%3 FALHOU status=%4")
              .arg(id)
              .arg(combination.first)
              .arg(combination.second)
              .arg(status));
    emit refused(id, combination.first, combination.second, status);
}

void HotKeys::unregisterKey(quint32 id)
{
    m_wanted.remove(id);
    m_missingKey.remove(id);
    if (m_owned.remove(id) && m_keys && !isSuspended())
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
    for (quint32 id : m_owned)
        if (m_wanted.value(id) == Combination(keyCode, modifiers))
            return id;
    return std::nullopt;
}

void HotKeys::suspend()
{
    // Post-increment: only the first suspension (0 to 1) releases the grabs. Nested ones just
    // count.
    if (m_suspensions++ > 0 || !m_keys)
        return;
    for (quint32 id : std::as_const(m_owned))
        m_keys->release(id);
    TRACE(QStringLiteral("atalhos globais suspensos"));
}

void HotKeys::resume()
{
    // With two Suspensions, the first to end goes from 2 to 1 and returns. The second goes to 0
    // and retakes every owned id.
    if (--m_suspensions > 0 || !m_keys)
        return;
    TRACE(QStringLiteral("atalhos globais retomados"));
    // The set is copied because take removes failed ids from m_owned during the loop.
    const QSet<quint32> owned = m_owned;
    for (quint32 id : owned)
        take(id);
}

HotKeys::Suspension::Suspension(HotKeys &hotKeys)
    : m_hotKeys(&hotKeys)
{
    hotKeys.suspend();
}

HotKeys::Suspension::~Suspension()
{
    // The QPointer is null if the HotKeys object was destroyed first, and resume is then skipped.
    if (m_hotKeys)
        m_hotKeys->resume();
}
