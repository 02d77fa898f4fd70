#include "services/Sounds.h"

#include "platform/EventSounds.h"

#include <QThreadPool>

namespace Sounds {
namespace {

// One thread, kept alive: talking to the sound server (or finding there is none) never
// happens on the GUI thread, and sounds start in the order they were asked for.
QThreadPool &soundThread()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

} // namespace

QString eventId(const QString &name)
{
    if (name == QLatin1String("Tink"))
        return QStringLiteral("screen-capture");
    if (name == QLatin1String("Pop"))
        return QStringLiteral("message-new-instant");
    if (name == QLatin1String("Glass"))
        return QStringLiteral("complete");
    return {};
}

void play(const QString &name)
{
    const QString id = eventId(name);
    if (id.isEmpty())
        return;
    soundThread().start([id] { platform::playEventSound(id); });
}

} // namespace Sounds
