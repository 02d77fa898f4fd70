/*
 * Drives the settings window of a launched AppDelegate on a private X display. It covers opening
 * the window twice, recording a new shortcut, ending a recording without storing, and two actions
 * asking for one combination. Keys go through xdotool to the focused window, and the trace log
 * counts hotkey presses by id, so checks compare counts before and after a press. One Services and
 * one AppDelegate are built in initTestCase and shared by every test in order. A test that changes
 * a shortcut therefore restores its default before it ends.
 */
#include "TestMain.h"
#include "TestServices.h"
#include "TraceText.h"

#include "app/AppDelegate.h"
#include "app/Services.h"
#include "overlay/OverlayWindow.h"
#include "services/Preferences.h"
#include "settings/ui/SettingsView.h"
#include "settings/ui/ShortcutRow.h"
#include "share/ui/ShareSection.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Sends one key combination with xdotool. It fails if xdotool does not finish within 10 seconds or
// exits non-zero. QVERIFY here returns only from this helper, so the caller keeps running after a
// failed send.
void xdotool(const QString &keys)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
}

// Counts the trace lines that log a press of the hotkey with this id. The tests use 1 for the
// region shortcut and 2 for the full-screen one.
qsizetype pressesOf(quint32 id)
{
    return traceText().count(QStringLiteral("hotkey id=%1 pressionado").arg(id));
}

} // namespace

// The settings window of the running program on a private X display (tests/x11/harness):
// real key grabs, presses sent with xdotool to the focused window.
class SettingsWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_library;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppDelegate> m_delegate;

    // xdotool types into the focused window, so this waits up to 10 seconds for the window to
    // become active and returns null if it never does.
    SettingsView *openSettings()
    {
        m_delegate->showSettings();
        QWidget *window = m_delegate->windows().settingsWindow();
        if (!window || !QTest::qWaitForWindowActive(window, 10000))
            return nullptr;
        return m_delegate->windows().settingsView();
    }

    // Presses the combination and waits for the overlay it opens, then closes it.
    bool opensTheOverlay(const QString &keys, quint32 id)
    {
        const qsizetype before = pressesOf(id);
        xdotool(keys);
        // Both conditions must hold: exactly one new press is counted and an overlay is visible,
        // so a press that reaches another action fails.
        if (!QTest::qWaitFor([&] { return pressesOf(id) == before + 1 && OverlayWindow::anyVisible(); }, 10000))
            return false;
        // Cancelling the capture closes the overlay, so the next press starts with none visible.
        m_delegate->cancelCapture();
        return QTest::qWaitFor([] { return !OverlayWindow::anyVisible(); }, 10000);
    }

    QString toast() const
    {
        return m_services->toast.panel() ? m_services->toast.panel()->accessibleName() : QString();
    }

private slots:
    void initTestCase()
    {
        // Stored region and full combinations are removed before the services start, so both begin
        // at their defaults, shown later as ⌥⌘P and ⌃⌥F.
        Preferences::remove(Preferences::shortcutKey(QStringLiteral("region")));
        Preferences::remove(Preferences::shortcutKey(QStringLiteral("full")));
        m_services = std::make_unique<Services>(testServices(m_library.path(), true));
        m_delegate = std::make_unique<AppDelegate>(*m_services);
        m_delegate->applicationDidFinishLaunching();
    }

    void openingTwiceShowsOneWindow()
    {
        QVERIFY(openSettings());
        QWidget *first = m_delegate->windows().settingsWindow();
        QCOMPARE(first->windowTitle(), QStringLiteral("Zivozodu — Ajustes"));
        QCOMPARE(first->size(), QSize(520, 900));
        first->close(); // only hidden
        QVERIFY(openSettings());
        // Reopening reuses the same window object instead of creating another.
        QCOMPARE(m_delegate->windows().settingsWindow(), first);
        int shown = 0;
        for (const QWidget *window : QApplication::topLevelWidgets())
            shown += window->isVisible() && window->windowTitle() == QStringLiteral("Zivozodu — Ajustes");
        QCOMPARE(shown, 1);

        // The tray menu's "Ajustes…" opens it too.
        first->close();
        const QList<QAction *> actions = m_delegate->statusMenu().menu()->actions();
        // Dereferenced without a check, so the tray menu must contain an action with this exact
        // text.
        QAction *settings = *std::find_if(actions.begin(), actions.end(),
                                          [](QAction *action) { return action->text() == QStringLiteral("Ajustes…"); });
        QVERIFY(settings->isEnabled());
        settings->trigger();
        QTRY_VERIFY(first->isVisible());
    }

    void recordedShortcutTakesEffectAtOnce()
    {
        SettingsView *view = openSettings();
        QVERIFY(view);
        ShortcutRow *row = view->shortcutRow(ShortcutAction::region);
        QSignalSpy changes(&m_services->shortcuts, &ShortcutSettings::shortcutsChanged);

        QTest::mouseClick(row->combinationButton(), Qt::LeftButton);
        QVERIFY(row->isRecording());
        QCOMPARE(row->combinationButton()->text(), QStringLiteral("Pressione as teclas… (Esc cancela)"));
        // Global hotkeys are suspended while the row records, so the typed combination reaches the
        // row instead of a grab.
        QVERIFY(m_services->hotKeys.isSuspended());

        // Keys without Ctrl, Alt or Super change nothing and are typed nowhere, even with a
        // text field focused; the program's own combination reaches the row, not the grab.
        QLineEdit *field = view->shareSection()->serverField();
        field->setFocus();
        const QString typed = field->text();
        // Neither a plain nor a shifted letter ends the recording; only the combination with
        // modifiers that follows does.
        xdotool(QStringLiteral("a"));
        xdotool(QStringLiteral("shift+a"));
        const qsizetype regionPresses = pressesOf(1);
        xdotool(QStringLiteral("super+alt+5"));
        QTRY_VERIFY(!row->isRecording()); // the keys before it were handled first
        QCOMPARE(field->text(), typed);
        QCOMPARE(pressesOf(1), regionPresses);
        QVERIFY(!m_services->hotKeys.isSuspended());

        const Shortcut stored = *Shortcut::fromJson(*Preferences::data(Preferences::shortcutKey(QStringLiteral("region"))));
        // The stored key code and modifiers are checked as numbers, and their readable form is the
        // key text and the button label below.
        QCOMPARE(stored.keyCode, 23);
        QCOMPARE(stored.modifiers, 2304);
        QCOMPARE(stored.key, QStringLiteral("5"));
        QCOMPARE(row->combinationButton()->text(), QStringLiteral("⌥⌘5"));
        QCOMPARE(changes.size(), 1);

        // The new combination opens the overlay; the old one is nobody's now.
        QVERIFY(opensTheOverlay(QStringLiteral("super+alt+5"), 1));
        const qsizetype before = pressesOf(1);
        // The old default press must add nothing: between this count and the next overlay, exactly
        // one press, the new one, is counted.
        xdotool(QStringLiteral("super+alt+p"));
        QVERIFY(opensTheOverlay(QStringLiteral("super+alt+5"), 1));
        QCOMPARE(pressesOf(1), before + 1);

        // Restore brings the default back, stored as "nothing stored".
        changes.clear();
        QTest::mouseClick(row->restoreButton(), Qt::LeftButton);
        QCOMPARE(row->combinationButton()->text(), QStringLiteral("⌥⌘P"));
        // Restoring removes the stored entry instead of writing the default value.
        QVERIFY(!Preferences::contains(Preferences::shortcutKey(QStringLiteral("region"))));
        QCOMPARE(changes.size(), 1);
        QVERIFY(opensTheOverlay(QStringLiteral("super+alt+p"), 1));
    }

    void recordingEndsWithoutStoring()
    {
        SettingsView *view = openSettings();
        QVERIFY(view);
        ShortcutRow *row = view->shortcutRow(ShortcutAction::region);
        QSignalSpy changes(&m_services->shortcuts, &ShortcutSettings::shortcutsChanged);

        // Escape, with or without Super; a second click; the window hidden.
        const QList<std::function<void()>> endings {
            [] { xdotool(QStringLiteral("Escape")); },
            [] { xdotool(QStringLiteral("super+Escape")); },
            [row] { QTest::mouseClick(row->combinationButton(), Qt::LeftButton); },
            [this] { m_delegate->windows().settingsWindow()->close(); },
        };
        // Each ending starts a fresh recording on the same row. The window is reopened first
        // because the last ending only hides it.
        for (const auto &end : endings) {
            QVERIFY(openSettings());
            QTest::mouseClick(row->combinationButton(), Qt::LeftButton);
            QVERIFY(row->isRecording());
            end();
            QTRY_VERIFY(!row->isRecording());
            QVERIFY(!m_services->hotKeys.isSuspended());
            QCOMPARE(row->combinationButton()->text(), QStringLiteral("⌥⌘P"));
        }
        // No ending stores a combination, so the change signal never fires.
        QCOMPARE(changes.size(), 0);
        // The keys are back: the region shortcut works with the window closed.
        QVERIFY(!m_delegate->windows().settingsWindow()->isVisible());
        QVERIFY(opensTheOverlay(QStringLiteral("super+alt+p"), 1));
    }

    void twoActionsOnOneCombination()
    {
        SettingsView *view = openSettings();
        QVERIFY(view);
        ShortcutRow *full = view->shortcutRow(ShortcutAction::full);
        QTest::mouseClick(full->combinationButton(), Qt::LeftButton);
        xdotool(QStringLiteral("super+alt+p"));
        QTRY_VERIFY(!full->isRecording());
        QCOMPARE(full->combinationButton()->text(), QStringLiteral("⌥⌘P")); // the row accepts it
        // The row keeps the combination, but registering it for the second action fails; the
        // failure appears both in a toast and in the trace.
        QTRY_COMPARE(toast(), QStringLiteral("Atalho ⌥⌘P (Capturar tela inteira) já está em uso por outro app"));
        QVERIFY(traceText().contains(QStringLiteral("RegisterEventHotKey id=2 key=35 mods=2304 FALHOU status=-3")));

        // The first action keeps the combination.
        const qsizetype fullPresses = pressesOf(2);
        // The shared combination still reaches id 1 only, and the full-screen count stays where it
        // was.
        QVERIFY(opensTheOverlay(QStringLiteral("super+alt+p"), 1));
        QCOMPARE(pressesOf(2), fullPresses);

        QVERIFY(openSettings());
        // Restoring the full row's default returns both shortcuts to their starting state.
        QTest::mouseClick(full->restoreButton(), Qt::LeftButton);
        QCOMPARE(full->combinationButton()->text(), QStringLiteral("⌃⌥F"));
        QVERIFY(opensTheOverlay(QStringLiteral("super+alt+p"), 1));
    }

    void cleanupTestCase()
    {
        // The delegate is destroyed before the services it was built on.
        m_delegate.reset();
        m_services.reset();
    }
};

ZIVOZODU_TEST_MAIN(SettingsWindowTest, QApplication)
#include "tst_settingswindow.moc"
