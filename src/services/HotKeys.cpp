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
    s.handlers.insert(id, std::move(handler));

    const int status = s.keys ? s.keys->grab(id, keyCode, modifiers) : platform::GlobalKeys::noDisplay;
    if (status == 0)
        s.refs.insert(id);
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

} // namespace HotKeys
