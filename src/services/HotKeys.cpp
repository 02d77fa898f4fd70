#include "services/HotKeys.h"

#include "platform/GlobalKeys.h"
#include "services/Trace.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <memory>

namespace HotKeys {
namespace {

struct State {
    QHash<quint32, Handler> handlers;
    QSet<quint32> refs; // ids whose combination is held right now
    QHash<quint32, QPair<quint32, quint32>> combinations; // id -> key code, modifiers
    bool installed = false;
    std::unique_ptr<platform::GlobalKeys> keys;
};

State &state()
{
    static State instance;
    return instance;
}

} // namespace

void install()
{
    State &s = state();
    // A missing window system is looked for again on the next call rather than given up on.
    if (s.installed && s.keys)
        return;
    s.installed = true;
    s.keys = platform::createGlobalKeys();
    if (s.keys)
        s.keys->setPressHandler(&dispatch);
}

bool registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler)
{
    install();
    State &s = state();
    if (s.refs.remove(id) && s.keys)
        s.keys->release(id);
    s.combinations.remove(id);
    s.handlers.insert(id, std::move(handler));

    const int status = s.keys ? s.keys->grab(id, keyCode, modifiers) : platform::GlobalKeys::noDisplay;
    if (status == 0) {
        s.refs.insert(id);
        s.combinations.insert(id, {keyCode, modifiers});
    }
    if (status != 0) {
        TRACE(QStringLiteral("RegisterEventHotKey id=%1 key=%2 mods=%3 FALHOU status=%4")
                  .arg(id)
                  .arg(keyCode)
                  .arg(modifiers)
                  .arg(status));
        return false;
    }
    return true;
}

void unregisterKey(quint32 id)
{
    State &s = state();
    s.combinations.remove(id);
    if (s.refs.remove(id) && s.keys)
        s.keys->release(id);
    s.handlers.remove(id);
}

void dispatch(quint32 id)
{
    const auto it = state().handlers.constFind(id);
    if (it == state().handlers.constEnd())
        return;
    TRACE(QStringLiteral("hotkey id=%1 pressionado").arg(id));
    QMetaObject::invokeMethod(QCoreApplication::instance(), [handler = *it] {
        if (handler)
            handler();
    }, Qt::QueuedConnection);
}

std::optional<quint32> idFor(quint32 keyCode, quint32 modifiers)
{
    const State &s = state();
    for (auto it = s.combinations.cbegin(); it != s.combinations.cend(); ++it)
        if (it.value() == qMakePair(keyCode, modifiers))
            return it.key();
    return std::nullopt;
}

} // namespace HotKeys
