/*
 * Exercises HotKeys against a real X display: combinations are registered through the shared
 * m_hotKeys, keys are sent with xdotool, and each handler made by recorder appends its id to
 * m_pressed. A second X11Client stands in for another program, and its grab results show which
 * combinations ours holds. The trace log is read back to check the messages for presses and
 * refusals. Every test unregisters what it registered, because m_hotKeys lives for the whole run
 * and init only clears m_pressed.
 */
#include "TestMain.h"
#include "X11Client.h"

#include "platform/GlobalKeys.h"
#include "platform/KeyCodes.h"
#include "services/HotKeys.h"
#include "services/Trace.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>

using namespace KeyCodes;

namespace {

void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Fails the running test if xdotool has not finished within 10 s or exits with a nonzero code.
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
}

bool logContains(const QString &text)
{
    // Flushes first so that lines written just before are in what Trace::tail(200) returns.
    Trace::flush();
    return Trace::tail(200).contains(text);
}

} // namespace

// Runs on a private X display (tests/x11/harness): real grabs, presses sent with xdotool.
class HotKeysTest : public QObject
{
    Q_OBJECT

    QList<quint32> m_pressed;
    // One instance serves every test function, so a combination left registered here would stay
    // grabbed for the tests that follow.
    HotKeys m_hotKeys {platform::createGlobalKeys()};

    // The id the handler records need not be the registered id: registering id 2 with recorder(20)
    // tells the old handler from the new one.
    HotKeys::Handler recorder(quint32 id)
    {
        return [this, id] { m_pressed << id; };
    }

private slots:
    void init() { m_pressed.clear(); }

    void pressReachesItsHandler_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("lock");
        QTest::newRow("option-command P") << 1u << 35u << (cmdKey | optionKey) << "super+alt+p" << "";
        QTest::newRow("overlay Escape") << 99u << 53u << 0u << "Escape" << "";
        QTest::newRow("control-shift F5") << 5u << 96u << (controlKey | shiftKey) << "ctrl+shift+F5" << "";
        // The lock rows turn Num Lock or Caps Lock on around the press, so the lock modifier is
        // set in the event and the grab must still match it.
        QTest::newRow("with Num Lock on") << 3u << 17u << (cmdKey | shiftKey) << "super+shift+t" << "Num_Lock";
        QTest::newRow("with Caps Lock on") << 4u << 2u << (cmdKey | optionKey) << "super+alt+d" << "Caps_Lock";
    }
    void pressReachesItsHandler()
    {
        QFETCH(quint32, id);
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(QString, keys);
        QFETCH(QString, lock);

        QVERIFY(m_hotKeys.registerKey(id, keyCode, modifiers, recorder(id)));
        if (!lock.isEmpty())
            xdotool({"key", lock});
        xdotool({"key", keys});
        if (!lock.isEmpty())
            xdotool({"key", lock});
        // Waits because the press goes through the X server and the handler runs later on the
        // event loop.
        QTRY_COMPARE(m_pressed, QList<quint32>{id});
        QVERIFY(logContains(QStringLiteral("hotkey id=%1 pressionado").arg(id)));
        m_hotKeys.unregisterKey(id);
    }

    void handlerRunsLaterOnTheEventLoop()
    {
        QVERIFY(m_hotKeys.registerKey(6, 4, cmdKey | optionKey, recorder(6)));
        // dispatch only queues the handler, and m_pressed fills once the event loop runs.
        m_hotKeys.dispatch(6);
        QVERIFY(m_pressed.isEmpty()); // never inside the dispatch itself
        QTRY_COMPARE(m_pressed, QList<quint32>{6});

        m_hotKeys.unregisterKey(6);
        m_hotKeys.dispatch(6); // no handler: ignored, no trace line
        QCoreApplication::processEvents();
        QCOMPARE(m_pressed, QList<quint32>{6});
        Trace::flush();
        // A single trace line in total shows that the dispatch after unregistering logged nothing.
        QCOMPARE(Trace::tail(500).count(QStringLiteral("hotkey id=6 pressionado")), 1);
    }

    void combinationHeldByAnotherClientIsRefused()
    {
        X11Client other;
        QVERIFY(other.connected());
        // The other client holds Alt+Super+X only without locks; ours would also take the
        // lock variants, and must hand those back when refused.
        QCOMPARE(other.grabKey(0x78, XCB_MOD_MASK_1 | XCB_MOD_MASK_4), 0);

        // Refused because the other client holds the plain combination, and the failure is logged
        // with status 10.
        QVERIFY(!m_hotKeys.registerKey(8, 7, cmdKey | optionKey, recorder(8)));
        QVERIFY(logContains(QStringLiteral("RegisterEventHotKey id=8 key=7 mods=2304 FALHOU status=10")));
        // Succeeding here proves that the lock variant ours grabbed before the refusal was
        // released.
        QCOMPARE(other.grabKey(0x78, XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | XCB_MOD_MASK_LOCK), 0);

        xdotool({"key", "super+alt+x"});
        QTRY_VERIFY(other.sawKeyPress(other.keycode(0x78)));
        QCoreApplication::processEvents();
        // The press went only to the other client, so no handler of ours ran.
        QVERIFY(m_pressed.isEmpty());
        other.ungrabKey(0x78, XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
        other.ungrabKey(0x78, XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | XCB_MOD_MASK_LOCK);

        // Once the other client lets go, registering again succeeds.
        QVERIFY(m_hotKeys.registerKey(8, 7, cmdKey | optionKey, recorder(8)));
        m_hotKeys.unregisterKey(8);
    }

    void unregisterLetsOtherClientsHaveTheKey()
    {
        X11Client other;
        QVERIFY(other.connected());
        QVERIFY(m_hotKeys.registerKey(9, 40, controlKey | optionKey, recorder(9)));
        // 10 is what another client gets while ours holds the combination; after unregistering it
        // gets 0.
        QCOMPARE(other.grabKey(0x6b, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), 10); // ours holds it

        m_hotKeys.unregisterKey(9);
        QCOMPARE(other.grabKey(0x6b, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), 0);
        xdotool({"key", "ctrl+alt+k"});
        QTRY_VERIFY(other.sawKeyPress(other.keycode(0x6b)));
        QCoreApplication::processEvents();
        QVERIFY(m_pressed.isEmpty());
    }

    void theProgramsEndReleasesItsKeys()
    {
        X11Client other;
        QVERIFY(other.connected());
        {
            // Destroying this HotKeys at the end of the block must release its grab without an
            // unregisterKey call.
            HotKeys ending(platform::createGlobalKeys());
            QVERIFY(ending.registerKey(1, 40, controlKey | optionKey, recorder(1)));
            QCOMPARE(other.grabKey(0x6b, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), 10);
        }
        QCOMPARE(other.grabKey(0x6b, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), 0);
        other.ungrabKey(0x6b, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    }

    void registeringAgainReplacesTheCombination()
    {
        QVERIFY(m_hotKeys.registerKey(2, 97, cmdKey, recorder(2)));  // Super+F6
        // The same id with a new key code replaces the first registration and its handler, so only
        // 20 may be recorded.
        QVERIFY(m_hotKeys.registerKey(2, 98, cmdKey, recorder(20))); // Super+F7, new handler
        xdotool({"key", "super+F6"});
        xdotool({"key", "super+F7"});
        QTRY_COMPARE(m_pressed, QList<quint32>{20});
        // qWaitFor returning false means no second entry arrived within 300 ms, so Super+F6
        // triggered nothing.
        QCOMPARE(QTest::qWaitFor([&] { return m_pressed.size() > 1; }, 300), false);

        X11Client other; // the old combination is free again
        QCOMPARE(other.grabKey(0xffc3, XCB_MOD_MASK_4), 0);
        m_hotKeys.unregisterKey(2);
    }

    void secondIdOnOneCombinationIsRefused()
    {
        // The spy checks that the refusal is also reported through the refused signal, with the id
        // as the first argument and the reason as the fourth.
        QSignalSpy refused(&m_hotKeys, &HotKeys::refused);
        QVERIFY(m_hotKeys.registerKey(1, 35, cmdKey | optionKey, recorder(1)));
        // A second id on a combination this HotKeys already holds is refused inside the program
        // and logged with status -3.
        QVERIFY(!m_hotKeys.registerKey(2, 35, cmdKey | optionKey, recorder(2)));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().at(0).toUInt(), 2u);
        QCOMPARE(refused.first().at(3).toInt(), HotKeys::heldByAnotherId);
        QVERIFY(logContains(QStringLiteral("RegisterEventHotKey id=2 key=35 mods=2304 FALHOU status=-3")));

        // Releasing the refused one leaves the first one's grab alone.
        m_hotKeys.unregisterKey(2);
        // Unregistering the refused id 2 must not release the grab that id 1 holds.
        xdotool({"key", "super+alt+p"});
        QTRY_COMPARE(m_pressed, QList<quint32>{1});
        m_hotKeys.unregisterKey(1);
    }

    void suspensionHandsTheKeysBackUntilItEnds()
    {
        X11Client other;
        QVERIFY(other.connected());
        QVERIFY(m_hotKeys.registerKey(1, 35, cmdKey | optionKey, recorder(1)));
        {
            // While this object lives the grabs are handed back; registerKey still succeeds, but
            // its grab waits for the suspension to end.
            HotKeys::Suspension recording(m_hotKeys);
            QVERIFY(m_hotKeys.isSuspended());
            // Free for anyone while suspended; a registration now is taken when it ends.
            QCOMPARE(other.grabKey(0x70, XCB_MOD_MASK_1 | XCB_MOD_MASK_4), 0);
            other.ungrabKey(0x70, XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
            QVERIFY(m_hotKeys.registerKey(3, 17, cmdKey | optionKey, recorder(3)));
            QCOMPARE(other.grabKey(0x74, XCB_MOD_MASK_1 | XCB_MOD_MASK_4), 0);
            other.ungrabKey(0x74, XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
        }
        QVERIFY(!m_hotKeys.isSuspended());
        // Both the earlier registration and the one made during the suspension are grabbed again
        // once recording is destroyed.
        QCOMPARE(other.grabKey(0x70, XCB_MOD_MASK_1 | XCB_MOD_MASK_4), 10);
        QCOMPARE(other.grabKey(0x74, XCB_MOD_MASK_1 | XCB_MOD_MASK_4), 10);
        xdotool({"key", "super+alt+t"});
        QTRY_COMPARE(m_pressed, QList<quint32>{3});
        m_hotKeys.unregisterKey(1);
        m_hotKeys.unregisterKey(3);
    }

    void unknownKeyCodeIsRefused()
    {
        // Key code 10 is refused, and the log shows status -2.
        QVERIFY(!m_hotKeys.registerKey(7, 10, cmdKey, recorder(7)));
        QVERIFY(logContains(QStringLiteral("RegisterEventHotKey id=7 key=10 mods=256 FALHOU status=-2")));
    }
};

ZIVOZODU_TEST_MAIN(HotKeysTest, QGuiApplication)
#include "tst_hotkeys.moc"
