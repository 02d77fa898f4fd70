/*
 * Tests the GlobalShortcuts portal backend in two ways. portalTrigger must turn a key position and
 * Carbon modifiers into the portal's trigger text. A FakePortal on the session bus then drives the
 * backend through HotKeys. The fake handles calls on its own thread and records each BindShortcuts
 * request and each closed path under a mutex, while the test reads them from the main thread. The
 * main test takes one HotKeys instance through binding, a refused id, activations, a rebind in a
 * new session and the final close.
 */
#include "TestMain.h"

#include "platform/GlobalKeys.h"
#include "platform/KeyCodes.h"
#include "platform/PortalShortcut.h"
#include "services/HotKeys.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>

#include <map>
#include <set>

namespace {

using PortalShortcut = platform::portal::Shortcut;

// The fake's virtual object and the Activated signals it sends both use this path.
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// A small org.freedesktop.portal.Desktop on the test's private session bus, on a connection
// and thread of its own (the backend's availability check waits for its answer). It binds
// every shortcut asked for except the ids it is told to leave out, answering each request
// with the Response signal on the caller's predicted request path.
class FakePortal : public QDBusVirtualObject
{
public:
    // One BindShortcuts call as received: the session it named and every shortcut asked for,
    // including those later left out of the reply.
    struct Binding {
        QString session;
        std::map<QString, std::pair<QString, QString>> shortcuts; // id -> description, trigger
    };

    // offersShortcuts decides whether the Properties Get for the shortcuts interface succeeds.
    // leftOut lists ids that are recorded as requested but missing from the reply.
    FakePortal(bool offersShortcuts, std::set<QString> leftOut)
        : m_offersShortcuts(offersShortcuts), m_leftOut(std::move(leftOut))
    {
        // Registered so that qdbus_cast can demarshal the shortcut list in BindShortcuts and the
        // reply can marshal the bound list.
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        // A named connection of its own; the destructor disconnects it by the same name.
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        m_bus.registerVirtualObject(portalPath, this, QDBusConnection::SubPath);
        m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        moveToThread(&m_thread);
        m_thread.start();
    }

    ~FakePortal() override
    {
        // The thread is stopped first, so no message is handled while the service and object are
        // taken down.
        m_thread.quit();
        m_thread.wait();
        m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_bus.unregisterObject(portalPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    QList<Binding> bindings() const
    {
        QMutexLocker lock(&m_mutex);
        return m_bindings;
    }
    QStringList closed() const
    {
        QMutexLocker lock(&m_mutex);
        return m_closed;
    }

    // Sends the Activated signal on the portal path with the session path, the shortcut id, a zero
    // timestamp and empty options.
    void activate(const QString &session, const QString &id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
        m_bus.send(signal);
    }

    QString introspect(const QString &) const override { return QString(); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString member = message.member();
        // Version query. With the interface offered, it answers version 1 wrapped in a variant;
        // otherwise it sends an UnknownInterface error, after which createPortalGlobalKeys gives
        // no backend.
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")) {
            if (!m_offersShortcuts || message.arguments().value(0).toString() != shortcutsInterface)
                connection.send(message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no")));
            else
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        // Every Close call is recorded by its object path, whichever session or request it
        // targets.
        if (member == QLatin1String("Close")) {
            QMutexLocker lock(&m_mutex);
            m_closed << message.path();
            connection.send(message.createReply());
            return true;
        }
        // The caller's unique bus name without its colon and with dots replaced by underscores, so
        // ':1.42' becomes '1_42', the form used inside request and session paths.
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        const QList<QVariant> arguments = message.arguments();
        if (member == QLatin1String("CreateSession")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(0));
            // Session and request paths are built from the tokens the caller chose, so they match
            // the paths the caller predicted before calling.
            const QString session = portalPath + "/session/" + sender + '/' + options.value("session_handle_token").toString();
            answer(message, connection, portalPath + "/request/" + sender + '/' + options.value("handle_token").toString(),
                   {{QStringLiteral("session_handle"), session}});
            return true;
        }
        if (member == QLatin1String("BindShortcuts")) {
            Binding binding;
            // Argument 0 is the session handle and argument 1 the shortcut list. Every shortcut is
            // recorded with its description and preferred trigger. Only ids not in m_leftOut go
            // into the reply, each with its preferred trigger echoed as trigger_description.
            binding.session = qdbus_cast<QDBusObjectPath>(arguments.value(0)).path();
            QList<PortalShortcut> bound;
            for (const PortalShortcut &shortcut : qdbus_cast<QList<PortalShortcut>>(arguments.value(1))) {
                const QString trigger = shortcut.properties.value("preferred_trigger").toString();
                binding.shortcuts[shortcut.id] = {shortcut.properties.value("description").toString(), trigger};
                if (!m_leftOut.count(shortcut.id))
                    bound << PortalShortcut {shortcut.id, {{QStringLiteral("trigger_description"), trigger}}};
            }
            {
                QMutexLocker lock(&m_mutex);
                m_bindings << binding;
            }
            // For this call, the options map that holds handle_token is argument 3.
            const QVariantMap options = qdbus_cast<QVariantMap>(arguments.value(3));
            answer(message, connection, portalPath + "/request/" + sender + '/' + options.value("handle_token").toString(),
                   {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
            return true;
        }
        return false;
    }

private:
    // Replies to the call with the request path, then emits Response with code 0 and the results
    // on that request path, reply first.
    void answer(const QDBusMessage &call, const QDBusConnection &connection, const QString &request,
                const QVariantMap &results)
    {
        connection.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response =
            QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << uint(0) << results;
        connection.send(response);
    }

    bool m_offersShortcuts;
    std::set<QString> m_leftOut;
    QThread m_thread;
    QDBusConnection m_bus {QString()};
    // Guards m_bindings and m_closed, which are written on the portal's thread and read by the
    // test.
    mutable QMutex m_mutex;
    QList<Binding> m_bindings;
    QStringList m_closed;
};

// The description callback handed to the backend; each shortcut's description is its text, so id 1
// gives 'Ação 1'.
QString describe(quint32 id) { return QStringLiteral("Ação %1").arg(id); }

} // namespace

class PortalGlobalKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void trigger_data()
    {
        QTest::addColumn<uint>("keyCode");
        QTest::addColumn<uint>("modifiers");
        QTest::addColumn<QString>("trigger"); // null: none
        using namespace KeyCodes;
        // Modifiers come out in the fixed order CTRL, ALT, SHIFT, LOGO whatever order the flags
        // are set in. Letters are lowercase, and other keys use their keysym name.
        QTest::newRow("ctrl shift 2") << 19u << (controlKey | shiftKey) << "CTRL+SHIFT+2";
        QTest::newRow("every modifier, in order") << 35u << (cmdKey | shiftKey | optionKey | controlKey)
                                                  << "CTRL+ALT+SHIFT+LOGO+p";
        QTest::newRow("super alt letter") << 35u << (cmdKey | optionKey) << "ALT+LOGO+p";
        QTest::newRow("punctuation by its keysym name") << 24u << controlKey << "CTRL+equal";
        QTest::newRow("named key") << 36u << optionKey << "ALT+Return";
        QTest::newRow("function key") << 96u << cmdKey << "LOGO+F5";
        QTest::newRow("keypad enter") << 76u << controlKey << "CTRL+KP_Enter";
        QTest::newRow("space") << 49u << controlKey << "CTRL+space";
        QTest::newRow("bare key") << 53u << 0u << "Escape";
        // Position 10 has no table entry, so no trigger results at all.
        QTest::newRow("no such key position") << 10u << controlKey << QString();
    }
    void trigger()
    {
        QFETCH(uint, keyCode);
        QFETCH(uint, modifiers);
        QFETCH(QString, trigger);
        const std::optional<QString> converted = platform::portalTrigger(keyCode, modifiers);
        // A null expected string stands for no trigger, so has_value must match whether the string
        // is null.
        QCOMPARE(converted.has_value(), !trigger.isNull());
        if (converted)
            QCOMPARE(*converted, trigger);
    }

    // A portal without the shortcuts interface (no desktop backend serves it) gives no backend.
    void withoutTheInterfaceThereIsNoBackend()
    {
        FakePortal portal(false, {});
        QVERIFY(!platform::createPortalGlobalKeys(describe));
    }

    void bindsActivatesAndReportsWhatWasLeftOut()
    {
        FakePortal portal(true, {QStringLiteral("4")});
        // The backend is created while the fake offers the interface and leaves id 4 out of every
        // reply.
        std::unique_ptr<platform::GlobalKeys> backend = platform::createPortalGlobalKeys(describe);
        QVERIFY(backend);
        HotKeys hotKeys(std::move(backend));
        QSignalSpy refused(&hotKeys, &HotKeys::refused);
        QList<quint32> pressed;
        using namespace KeyCodes;
        const quint32 modifiers = controlKey | shiftKey;
        // Key positions of the digits 1 to 6. The digit 5 sits at 23 and 6 at 22, so the list does
        // not ascend.
        const QList<quint32> keys = {18, 19, 20, 21, 23, 22}; // 1 to 6
        for (quint32 id = 1; id <= 6; ++id)
            QVERIFY(hotKeys.registerKey(id, keys[id - 1], modifiers, [&pressed, id] { pressed << id; }));
        // A bare key is left to the focused window: refused at once, never bound.
        QVERIFY(!hotKeys.registerKey(99, escapeKeyCode, 0, [] {}));
        // takeFirst removes this refusal, so the count checked later holds only the portal's
        // refusal. Argument 3 carries the reason.
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.takeFirst().at(3).toInt(), platform::GlobalKeys::notBound);

        // The six in one request, each with its description and preferred trigger.
        QTRY_COMPARE(portal.bindings().size(), 1);
        const FakePortal::Binding first = portal.bindings().first();
        QCOMPARE(first.shortcuts.size(), size_t(6));
        QCOMPARE(first.shortcuts.at("1"), std::make_pair(QStringLiteral("Ação 1"), QStringLiteral("CTRL+SHIFT+1")));
        QCOMPARE(first.shortcuts.at("6"), std::make_pair(QStringLiteral("Ação 6"), QStringLiteral("CTRL+SHIFT+6")));

        // The one the portal left out is refused, and nothing else.
        QTRY_COMPARE(refused.count(), 1);
        QCOMPARE(refused.first().at(0).toUInt(), 4u);
        QCOMPARE(refused.first().at(3).toInt(), platform::GlobalKeys::notBound);
        // Position 21 is the digit 4: the refused id is no longer registered, while id 2 on
        // position 19 still is.
        QVERIFY(!hotKeys.idFor(21, modifiers));
        QCOMPARE(hotKeys.idFor(19, modifiers), std::optional<quint32>(2));

        // Activations of the session reach the press handler; the refused id does not run
        // (signals arrive in order, so the later one's arrival settles the earlier one).
        portal.activate(first.session, QStringLiteral("4"));
        portal.activate(first.session, QStringLiteral("2"));
        QTRY_COMPARE(pressed, QList<quint32> {2});

        // A changed combination binds the new set in a new session; the old one is closed and
        // its activations are ignored.
        QVERIFY(hotKeys.registerKey(1, 35, controlKey | optionKey, [&pressed] { pressed << 1; }));
        // Re-registering id 1 leads to a full rebind. It holds five shortcuts, because id 4,
        // refused before, is no longer among them.
        QTRY_COMPARE(portal.bindings().size(), 2);
        const FakePortal::Binding second = portal.bindings().last();
        // Checked without waiting, once the second binding has been seen: the first session is
        // closed by then.
        QCOMPARE(portal.closed(), QStringList {first.session});
        QVERIFY(second.session != first.session);
        QCOMPARE(second.shortcuts.size(), size_t(5));
        QCOMPARE(second.shortcuts.at("1").second, QStringLiteral("CTRL+ALT+p"));
        QVERIFY(!second.shortcuts.count("4"));
        // Id 3 on the closed session must not run; the later activation of id 1 on the new session
        // marks when to check.
        portal.activate(first.session, QStringLiteral("3"));
        portal.activate(second.session, QStringLiteral("1"));
        QTRY_COMPARE(pressed, (QList<quint32> {2, 1}));
        QCOMPARE(refused.count(), 1);

        // Giving every combination back closes the session.
        for (quint32 id = 1; id <= 6; ++id)
            hotKeys.unregisterKey(id);
        // Unregistering every id closes the session instead of binding an empty set, so no third
        // binding appears.
        QTRY_COMPARE(portal.closed(), (QStringList {first.session, second.session}));
        QCOMPARE(portal.bindings().size(), 2);
    }
};

ZIVOZODU_TEST_MAIN(PortalGlobalKeysTest, QCoreApplication)
#include "tst_portalglobalkeys.moc"
