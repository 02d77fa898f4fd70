#include "platform/GlobalKeys.h"
#include "platform/KeyCodes.h"
#include "platform/Portal.h"
#include "platform/PortalShortcut.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>

#include <xkbcommon/xkbcommon.h>

#include <map>

namespace platform {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Shortcuts bound through the desktop portal. The portal binds a session's whole set at once
// and once per session, so grab() and release() only note the wanted set; a moment later
// (after the owner's burst of registrations) a new session binds it, the old one closed.
//
// grab() answers at once and the portal's verdict comes later through the refusal handler.
// Waiting for it inside grab() is no option: the desktop may ask the user in a dialog first,
// for as long as the user takes, and a bounded wait would either freeze the program meanwhile
// or give up and call a shortcut refused that the user then binds.
class PortalGlobalKeys final : public QObject, public GlobalKeys
{
    Q_OBJECT

public:
    PortalGlobalKeys(QDBusConnection bus, KeyDescriber describe)
        : m_bus(std::move(bus)), m_describe(std::move(describe))
    {
        qDBusRegisterMetaType<portal::Shortcut>();
        qDBusRegisterMetaType<QList<portal::Shortcut>>();
        m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                      SLOT(activated(QDBusMessage)));
    }

    ~PortalGlobalKeys() override
    {
        closeSession();
    }

    int grab(quint32 id, quint32 keyCode, quint32 carbonModifiers) override
    {
        const std::optional<QString> trigger = portalTrigger(keyCode, carbonModifiers);
        if (!trigger)
            return unknownKey;
        // A bare key belongs to the focused window: bound desktop-wide it would be taken from
        // every program.
        if (!(carbonModifiers & (KeyCodes::cmdKey | KeyCodes::optionKey | KeyCodes::controlKey)))
            return notBound;
        m_wanted[id] = *trigger;
        scheduleBind();
        return 0;
    }

    void release(quint32 id) override
    {
        if (m_wanted.erase(id))
            scheduleBind();
    }

    void setPressHandler(PressHandler handler) override { m_press = std::move(handler); }
    // The desktop follows layout changes itself.
    void setKeymapHandler(std::function<void()>) override {}
    void setRefusalHandler(RefusalHandler handler) override { m_refusal = std::move(handler); }

private slots:
    void activated(const QDBusMessage &signal)
    {
        const QList<QVariant> arguments = signal.arguments();
        if (arguments.size() < 2 || m_session.isEmpty() || portal::objectPath(arguments[0]) != m_session)
            return;
        bool ok = false;
        const quint32 id = arguments[1].toString().toUInt(&ok);
        if (ok && m_bound.count(id) && m_press)
            m_press(id);
    }

private:
    enum class Stage { creating, binding };

    void scheduleBind()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            bind();
        });
    }

    void bind()
    {
        // One request at a time: some desktops fail a second one while the first one's dialog
        // is up. The change is bound when the pending request has answered.
        if (m_pending) {
            m_changed = true;
            return;
        }
        if (!m_session.isEmpty() && m_wanted == m_bound)
            return;
        closeSession();
        if (m_wanted.empty())
            return;
        m_changed = false;
        call(Stage::creating, QStringLiteral("CreateSession"), {},
             {{QStringLiteral("session_handle_token"), portal::newToken()}});
    }

    void sessionCreated(uint response, const QVariantMap &results)
    {
        const QString session = portal::objectPath(results.value(QStringLiteral("session_handle")));
        if (response != 0 || session.isEmpty()) {
            if (m_changed)
                bind(); // asked again with the new set
            else
                refuseAll(m_wanted);
            return;
        }
        m_session = session;
        m_changed = false;
        m_binding = m_wanted;
        QList<portal::Shortcut> shortcuts;
        for (const auto &[id, trigger] : m_binding) {
            const QString description = m_describe ? m_describe(id) : QString();
            shortcuts << portal::Shortcut {QString::number(id),
                                         {{QStringLiteral("description"),
                                           description.isEmpty() ? QStringLiteral("Atalho %1").arg(id) : description},
                                          {QStringLiteral("preferred_trigger"), trigger}}};
        }
        call(Stage::binding, QStringLiteral("BindShortcuts"),
             {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString()}, {});
    }

    void shortcutsBound(uint response, const QVariantMap &results)
    {
        std::map<quint32, QString> bound;
        if (response == 0) {
            const QList<portal::Shortcut> shortcuts =
                qdbus_cast<QList<portal::Shortcut>>(results.value(QStringLiteral("shortcuts")));
            for (const portal::Shortcut &shortcut : shortcuts) {
                bool ok = false;
                const quint32 id = shortcut.id.toUInt(&ok);
                // Listed without a trigger: the user (or a conflict on the desktop) left it
                // without keys.
                const auto trigger = shortcut.properties.constFind(QStringLiteral("trigger_description"));
                if (trigger != shortcut.properties.constEnd() && trigger->toString().isEmpty())
                    continue;
                if (ok && m_binding.count(id))
                    bound[id] = m_binding[id];
            }
        }
        m_bound = bound;
        if (m_changed) {
            bind(); // what was bound is outdated already; no verdict on it is reported
            return;
        }
        std::map<quint32, QString> refused;
        for (const auto &[id, trigger] : m_binding)
            if (!bound.count(id))
                refused[id] = trigger;
        refuseAll(refused);
    }

    // One request at a time; its answer goes to the step that asked.
    void call(Stage stage, const QString &method, const QVariantList &arguments, const QVariantMap &options)
    {
        m_pending = true;
        portal::request(shortcutsInterface, method, arguments, options)
            .then(this, [this, stage](const portal::Answer &answer) {
                m_pending = false;
                if (stage == Stage::creating)
                    sessionCreated(answer.code, answer.results);
                else
                    shortcutsBound(answer.code, answer.results);
            });
    }

    // Reports each as refused; nothing of them stays wanted.
    void refuseAll(std::map<quint32, QString> refused)
    {
        for (const auto &[id, trigger] : refused) {
            m_wanted.erase(id);
            if (m_refusal)
                m_refusal(id, notBound);
        }
    }

    void closeSession()
    {
        if (m_session.isEmpty())
            return;
        portal::closeSession(m_session);
        m_session.clear();
        m_bound.clear();
    }

    QDBusConnection m_bus;
    KeyDescriber m_describe;
    PressHandler m_press;
    RefusalHandler m_refusal;
    std::map<quint32, QString> m_wanted;  // id -> trigger, as the owner asked
    std::map<quint32, QString> m_binding; // the set the pending or last BindShortcuts sent
    std::map<quint32, QString> m_bound;   // the set the open session holds
    QString m_session;                    // the open session's handle, empty when none
    bool m_pending = false;               // a request awaits the portal's answer
    bool m_changed = false;               // the wanted set changed while a request was pending
    bool m_scheduled = false;
};

} // namespace

std::unique_ptr<GlobalKeys> createPortalGlobalKeys(KeyDescriber describe)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    // The portal has the interface only when a desktop backend serves it: its version is
    // readable then.
    if (!portal::property(shortcutsInterface, QStringLiteral("version")).isValid())
        return nullptr;
    return std::make_unique<PortalGlobalKeys>(bus, std::move(describe));
}

std::optional<QString> portalTrigger(quint32 keyCode, quint32 carbonModifiers)
{
    const std::optional<KeyCodes::KeyEntry> key = KeyCodes::forKeyCode(int(keyCode));
    if (!key)
        return std::nullopt;
    char name[64];
    if (xkb_keysym_get_name(key->keysym, name, sizeof name) <= 0)
        return std::nullopt;
    QStringList parts;
    if (carbonModifiers & KeyCodes::controlKey)
        parts << QStringLiteral("CTRL");
    if (carbonModifiers & KeyCodes::optionKey)
        parts << QStringLiteral("ALT");
    if (carbonModifiers & KeyCodes::shiftKey)
        parts << QStringLiteral("SHIFT");
    if (carbonModifiers & KeyCodes::cmdKey)
        parts << QStringLiteral("LOGO");
    parts << QString::fromLatin1(name);
    return parts.join(QLatin1Char('+'));
}

} // namespace platform

#include "PortalGlobalKeys.moc"
