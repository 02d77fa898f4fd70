/*
 * Tests the Shortcuts helpers and ShortcutSettings: the default combination, title and hot-key id
 * of each action, turning a key press into a Shortcut, saving it as JSON in Preferences with a
 * change signal, and falling back to the default when the stored value is malformed. init removes
 * each action's stored value, so every test starts from the defaults.
 */
#include "TestMain.h"

#include "services/Preferences.h"
#include "settings/Shortcut.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

// Lets QTest data columns hold Qt::KeyboardModifiers.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class ShortcutTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        for (ShortcutAction action : allShortcutActions)
            Preferences::remove(Preferences::shortcutKey(Shortcuts::storedValue(action)));
    }

    void defaults()
    {
        // Both lists are indexed by int(action), so they follow the actions' numeric order.
        const QStringList expected = {"⌥⌘P", "⌃⌥F", "⌃⌥T", "⌃⌥D", "⌃⌥R", "⌃⌥H"};
        const QStringList titles = {"Capturar seleção", "Capturar tela inteira", "OCR de uma seleção",
                                    "Descrever seleção com IA", "Gravar tela (iniciar/parar)", "Abrir biblioteca"};
        for (ShortcutAction action : allShortcutActions) {
            const int i = int(action);
            QCOMPARE(Shortcuts::shortcut(action).display(), expected[i]);
            QCOMPARE(Shortcuts::title(action), titles[i]);
            // Hot-key ids start at 1, one above the action's index.
            QCOMPARE(Shortcuts::hotKeyId(action), quint32(i + 1));
        }
        // A Shortcut compares as the triple of key code, modifier mask and key text; two defaults
        // are pinned to exact values.
        QCOMPARE(Shortcuts::shortcut(ShortcutAction::region), (Shortcut {35, 2304, "P"}));
        QCOMPARE(Shortcuts::shortcut(ShortcutAction::history), (Shortcut {4, 6144, "H"}));
    }

    void combinations_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("display");
        const auto meta = Qt::MetaModifier, alt = Qt::AltModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        QTest::newRow("⌥⌘5") << int(Qt::Key_5) << (alt | meta) << true << 23 << 2304 << "⌥⌘5";
        QTest::newRow("⇧⌘A") << int(Qt::Key_A) << (shift | meta) << true << 0 << 768 << "⇧⌘A";
        // The key code follows the key itself, 23 as in the ⌥⌘5 row, while the display keeps the
        // character typed with Shift.
        QTest::newRow("⇧⌘5 keeps the shifted character") << int(Qt::Key_Percent) << (shift | meta) << true << 23 << 768 << "⇧⌘%";
        QTest::newRow("⌃⌥⇧⌘←") << int(Qt::Key_Left) << (ctrl | alt | shift | meta) << true << 123 << 6912 << "⌃⌥⇧⌘←";
        QTest::newRow("⌥F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers(alt) << true << 96 << 2048 << "⌥F5";
        QTest::newRow("⌃Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(ctrl) << true << 49 << 4096 << "⌃Space";
        // The keypad flag is dropped: the mask equals the one for Ctrl alone.
        QTest::newRow("⌃↩ on the keypad") << int(Qt::Key_Return) << (ctrl | Qt::KeypadModifier) << true << 36 << 4096 << "⌃↩";
        QTest::newRow("⌃⌫") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers(ctrl) << true << 51 << 4096 << "⌃⌫";
        QTest::newRow("⌃F12") << int(Qt::Key_F12) << Qt::KeyboardModifiers(ctrl) << true << 111 << 4096 << "⌃F12";
        QTest::newRow("⌃⇥") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(ctrl) << true << 48 << 4096 << "⌃⇥";
        QTest::newRow("⌃/") << int(Qt::Key_Slash) << Qt::KeyboardModifiers(ctrl) << true << 44 << 4096 << "⌃/";
        // Rejected rows: no modifier, Shift alone, Command with Escape, and a key that has no key
        // code.
        QTest::newRow("⇧A alone") << int(Qt::Key_A) << Qt::KeyboardModifiers(shift) << false << 0 << 0 << "";
        QTest::newRow("A alone") << int(Qt::Key_A) << Qt::KeyboardModifiers() << false << 0 << 0 << "";
        QTest::newRow("⌘Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(meta) << false << 0 << 0 << "";
        QTest::newRow("key without a position") << int(Qt::Key_VolumeUp) << Qt::KeyboardModifiers(ctrl) << false << 0 << 0 << "";
    }
    void combinations()
    {
        QFETCH(int, qtKey);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, accepted);
        QFETCH(int, keyCode);
        QFETCH(int, mask);
        QFETCH(QString, display);
        const QKeyEvent event(QEvent::KeyPress, qtKey, modifiers);
        const std::optional<Shortcut> made = Shortcuts::combination(event);
        QCOMPARE(made.has_value(), accepted);
        // A rejected press yields no Shortcut, so only acceptance is checked.
        if (!made)
            return;
        QCOMPARE(made->keyCode, keyCode);
        QCOMPARE(made->modifiers, mask);
        QCOMPARE(made->display(), display);
    }

    void storedValuesAndNotification()
    {
        ShortcutSettings settings;
        QSignalSpy changed(&settings, &ShortcutSettings::shortcutsChanged);
        const Shortcut custom {23, 2304, "5"};
        settings.setShortcut(ShortcutAction::full, custom);
        // One setShortcut emits shortcutsChanged once, and Shortcuts::shortcut then returns the
        // new value.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(Shortcuts::shortcut(ShortcutAction::full), custom);
        const QByteArray stored = *Preferences::data(Preferences::Keys::shortcutFull);
        QCOMPARE(Shortcut::fromJson(stored), custom);
        // The stored JSON object has exactly these three fields.
        QCOMPARE(QJsonDocument::fromJson(stored).object().keys(), (QStringList {"key", "keyCode", "modifiers"}));

        settings.reset(ShortcutAction::full);
        QCOMPARE(changed.size(), 2);
        // reset removes the stored value rather than writing the default, and signals again.
        QVERIFY(!Preferences::contains(Preferences::Keys::shortcutFull));
        QCOMPARE(Shortcuts::shortcut(ShortcutAction::full), Shortcuts::defaultShortcut(ShortcutAction::full));
    }

    void badStoredValuesFallBack_data()
    {
        QTest::addColumn<QByteArray>("stored");
        // Each row is malformed in one way: a wrong field type, a missing field, a non-integer
        // code, text that is not JSON, or an array instead of an object.
        QTest::newRow("key code as a string") << QByteArray(R"({"keyCode":"35","modifiers":2304,"key":"P"})");
        QTest::newRow("missing key") << QByteArray(R"({"keyCode":35,"modifiers":2304})");
        QTest::newRow("fractional") << QByteArray(R"({"keyCode":3.5,"modifiers":2304,"key":"P"})");
        QTest::newRow("not JSON") << QByteArray("⌥⌘P");
        QTest::newRow("array") << QByteArray("[35,2304,\"P\"]");
    }
    void badStoredValuesFallBack()
    {
        QFETCH(QByteArray, stored);
        Preferences::set(Preferences::Keys::shortcutOCR, stored);
        QCOMPARE(Shortcuts::shortcut(ShortcutAction::ocr), Shortcuts::defaultShortcut(ShortcutAction::ocr));
        QCOMPARE(*Preferences::data(Preferences::Keys::shortcutOCR), stored); // left in place
    }
};

ZIVOZODU_TEST_MAIN(ShortcutTest, QGuiApplication)
#include "tst_shortcut.moc"
