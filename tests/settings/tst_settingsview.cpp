/*
 * Drives the settings window against a running keychain daemon and an autostart folder under the
 * test home. Each test builds a SettingsView over shared shortcut, hot-key and share-config
 * objects, acts through its widgets with simulated keys and clicks, then checks the effect in
 * Preferences, the keychain, LoginItem's entry file or a Recorder's configuration. init clears
 * every preference and empties every provider key, so each test starts from the defaults;
 * initTestCase must run first to start the daemon and create the program file the autostart entry
 * points at.
 */
#include "TestMain.h"

#include "ScriptedPipeline.h"
#include "SecretServiceDaemon.h"

#include "ai/Keychain.h"
#include "ai/Provider.h"
#include "ai/ui/ProviderSection.h"
#include "library/Store.h"
#include "platform/GlobalKeys.h"
#include "recording/Recorder.h"
#include "services/HotKeys.h"
#include "services/Preferences.h"
#include "settings/ui/SettingsView.h"
#include "settings/ui/ShortcutRow.h"
#include "share/ShareConfig.h"
#include "share/ui/ShareSection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoroTask>

namespace {

// Removes every key Preferences knows, so later reads fall back to their defaults.
void clearSettings()
{
    for (const Preferences::Key &key : Preferences::allKeys())
        Preferences::remove(key);
}

// Finds a provider's section by asking each section in turn; returns null when the view has none
// for it.
ProviderSection *sectionOf(const SettingsView &view, Provider provider)
{
    for (ProviderSection *section : view.providerSections())
        if (section->provider() == provider)
            return section;
    return nullptr;
}

} // namespace

// The settings form on the real keychain, with autostart entries under a temporary home.
class SettingsViewTest : public QObject
{
    Q_OBJECT

    SecretServiceDaemon m_keyring;
    ShortcutSettings m_shortcuts;
    HotKeys m_hotKeys {nullptr};
    ShareConfigChanges m_shareConfig;
    // Path of the empty executable file made in initTestCase; every LoginItem here is built from
    // it.
    QString m_program;

    // A view shown in its window once every key field has been read from the keychain.
    std::unique_ptr<SettingsView> shownView()
    {
        auto view = std::make_unique<SettingsView>(m_shortcuts, m_hotKeys, m_shareConfig, LoginItem(m_program));
        // One spy per section is made before show(), since showing starts the key reads and a spy
        // made later could miss the signal.
        QList<std::shared_ptr<QSignalSpy>> loaded;
        for (ProviderSection *section : view->providerSections())
            loaded << std::make_shared<QSignalSpy>(section, &ProviderSection::keyLoaded);
        view->resize(520, 900);
        view->show();
        // A spy that already caught keyLoaded is not waited on, because wait returns only on a new
        // emission; a section silent for 10 seconds makes the helper return null, which callers
        // check with QVERIFY.
        for (const auto &spy : loaded)
            if (spy->isEmpty() && !spy->wait(10000))
                return nullptr;
        return view;
    }

    static void typeInto(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        // keyClicks sends key events to the focused field, so the view's edit handling runs as it
        // would for a user.
        QTest::keyClicks(field, text);
    }

    static void clearField(QLineEdit *field)
    {
        field->setFocus();
        // Selecting all first lets one Backspace empty the field whatever its length.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_keyring.start());
        // The file goes under the home folder and gets the owner-execute bit on top of its current
        // permissions.
        m_program = QDir::home().filePath(QStringLiteral("bin/zivozodu"));
        QVERIFY(QDir().mkpath(QFileInfo(m_program).path()));
        QFile program(m_program);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
    }

    void init()
    {
        clearSettings();
        // Each provider's key is set to an empty string before every test, so no section starts
        // with a stored key.
        for (Provider provider : Provider::all())
            QVERIFY(Keychain::set(QString(), provider.keyAccount()));
    }

    // Where the program cannot take global keys, the shortcuts section names each action's
    // command for the desktop's own keyboard settings; elsewhere it says nothing of it.
    void desktopCommandsAreListedOnlyWhenAskedFor()
    {
        // Built without the last argument, the view has no commands note and no label mentions a
        // command line.
        SettingsView plain(m_shortcuts, m_hotKeys, m_shareConfig, LoginItem(m_program));
        QVERIFY(!plain.desktopCommandsNote());
        for (QLabel *label : plain.findChildren<QLabel *>())
            QVERIFY2(!label->text().contains("zivozodu --"), qPrintable(label->text()));

        // Passing true adds the note: an intro line, then each action's title with its command.
        SettingsView listing(m_shortcuts, m_hotKeys, m_shareConfig, LoginItem(m_program), true);
        QVERIFY(listing.desktopCommandsNote());
        QCOMPARE(listing.desktopCommandsNote()->text().split('\n'),
                 (QStringList {"Neste ambiente os atalhos globais não estão disponíveis. Associe estes comandos nos "
                               "atalhos de teclado do sistema:",
                               "Capturar seleção — zivozodu --capture-region",
                               "Capturar tela inteira — zivozodu --capture-full",
                               "OCR de uma seleção — zivozodu --ocr",
                               "Descrever seleção com IA — zivozodu --describe",
                               "Gravar tela (iniciar/parar) — zivozodu --record",
                               "Abrir biblioteca — zivozodu --library"}));
    }

    void emptyProfileShowsTheDefaults()
    {
        const auto view = shownView();
        QVERIFY(view);
        QVERIFY(!view->loginToggle()->isChecked()); // no autostart entry yet
        QVERIFY(view->loginErrorLine()->isHidden());
        // With an empty profile, system audio defaults to on and the microphone to off.
        QVERIFY(view->systemAudioToggle()->isChecked());
        QVERIFY(!view->microphoneToggle()->isChecked());
        QCOMPARE(view->activeProviderSection()->picker()->currentText(), QStringLiteral("Nativo (Tesseract, offline)"));
        QCOMPARE(view->shareSection()->expiryPicker()->currentText(), QStringLiteral("7 dias"));

        QStringList shown;
        for (const ShortcutRow *row : view->shortcutRows())
            shown << row->combinationButton()->text();
        // These are the same per-action defaults Shortcuts gives, in action order.
        QCOMPARE(shown, (QStringList {"⌥⌘P", "⌃⌥F", "⌃⌥T", "⌃⌥D", "⌃⌥R", "⌃⌥H"}));

        // Every provider inactive, empty fields with the defaults as placeholders.
        const QStringList models {"claude-sonnet-5-5", "gpt-4o-mini", "deepseek-chat", "ex.: llava, gpt-4o…"};
        // The loop assumes exactly four sections ordered as Provider::all(), matching the four
        // placeholders above.
        for (int i = 0; i < 4; ++i) {
            const ProviderSection *section = view->providerSections().at(i);
            QCOMPARE(section->provider(), Provider::all()[size_t(i)]);
            QCOMPARE(section->title(), section->provider().displayName());
            QCOMPARE(section->keyField()->text(), QString());
            QCOMPARE(section->keyField()->echoMode(), QLineEdit::Password);
            QCOMPARE(section->modelField()->placeholderText(), models[i]);
            QCOMPARE(section->baseField()->placeholderText(), section->provider().defaultBaseURL());
        }
    }

    void keysDecideTheActiveProvider()
    {
        const auto view = shownView();
        QVERIFY(view);
        ProviderSection *anthropic = sectionOf(*view, Provider::anthropic);
        ProviderSection *openai = sectionOf(*view, Provider::openai);

        // The first key saved makes its provider active.
        typeInto(anthropic->keyField(), QStringLiteral("sk-ant"));
        // Saving goes through the keychain asynchronously, so the active choice is polled for
        // rather than read once.
        QTRY_COMPARE_WITH_TIMEOUT(Preferences::string(Preferences::Keys::activeProvider), QStringLiteral("anthropic"), keyringWaitMs);
        QCOMPARE(anthropic->title(), QStringLiteral("Anthropic (Claude)  ✓ ativo"));
        QCOMPARE(view->activeProviderSection()->picker()->currentText(), QStringLiteral("Anthropic (Claude)"));
        QTRY_COMPARE_WITH_TIMEOUT(Keychain::get(Provider(Provider::anthropic).keyAccount()), QStringLiteral("sk-ant"), keyringWaitMs);

        // A second one does not; it is stored without the spaces around it.
        typeInto(openai->keyField(), QStringLiteral("  sk-openai  "));
        QTRY_COMPARE_WITH_TIMEOUT(Keychain::get(Provider(Provider::openai).keyAccount()), QStringLiteral("sk-openai"), keyringWaitMs);
        // The field keeps the spaces; only the stored copy is trimmed.
        QCOMPARE(openai->keyField()->text(), QStringLiteral("  sk-openai  "));
        QCOMPARE(Preferences::string(Preferences::Keys::activeProvider), QStringLiteral("anthropic"));
        QCOMPARE(openai->title(), QStringLiteral("OpenAI"));

        // Model and base URL are stored as typed.
        typeInto(openai->modelField(), QStringLiteral("gpt-4o "));
        // Unlike the key, the model is written to Preferences at once, so a plain comparison is
        // enough.
        QCOMPARE(Preferences::string(Preferences::modelKey(QStringLiteral("openai"))), QStringLiteral("gpt-4o "));
        typeInto(openai->baseField(), QStringLiteral("http://127.0.0.1:9/v1"));
        QCOMPARE(Preferences::string(Preferences::baseKey(QStringLiteral("openai"))), QStringLiteral("http://127.0.0.1:9/v1"));

        // Clearing the key deletes it: the provider stays chosen but is no longer configured,
        // so describing falls back to the native mode.
        QVERIFY(Provider::active());
        clearField(anthropic->keyField());
        QTRY_COMPARE_WITH_TIMEOUT(Keychain::get(Provider(Provider::anthropic).keyAccount()), std::nullopt, keyringWaitMs);
        QCOMPARE(Preferences::string(Preferences::Keys::activeProvider), QStringLiteral("anthropic"));
        QCOMPARE(Provider::active(), std::nullopt);

        // "Nativo" stores an empty choice.
        QComboBox *picker = view->activeProviderSection()->picker();
        picker->setFocus();
        // Home selects the picker's first entry, the native mode.
        QTest::keyClick(picker, Qt::Key_Home);
        QCOMPARE(picker->currentText(), QStringLiteral("Nativo (Tesseract, offline)"));
        // The preference is present but empty, which differs from never having chosen.
        QVERIFY(Preferences::contains(Preferences::Keys::activeProvider));
        QCOMPARE(Preferences::string(Preferences::Keys::activeProvider), QString());
        QCOMPARE(anthropic->title(), QStringLiteral("Anthropic (Claude)"));

        // Shown again, a section reads the stored key.
        view->hide();
        // Hiding and showing the view makes the OpenAI section read its key again; the field then
        // shows the trimmed stored value.
        QSignalSpy reloaded(openai, &ProviderSection::keyLoaded);
        view->show();
        QVERIFY(reloaded.wait(10000));
        QCOMPARE(openai->keyField()->text(), QStringLiteral("sk-openai"));
    }

    void audioTogglesReachTheNextRecording()
    {
        const auto view = shownView();
        QVERIFY(view);
        // System audio starts on, so one click stores false; the microphone preference is not
        // written until its own toggle is used.
        view->systemAudioToggle()->click();
        QCOMPARE(Preferences::boolean(Preferences::Keys::recSystem), false);
        QVERIFY(!Preferences::contains(Preferences::Keys::recMic));
        view->microphoneToggle()->click();
        // Two clicks return the microphone to off, yet its preference is now written explicitly as
        // false.
        view->microphoneToggle()->click();
        QCOMPARE(Preferences::boolean(Preferences::Keys::recMic), false);
        QVERIFY(Preferences::contains(Preferences::Keys::recMic));

        QTemporaryDir library;
        Store store(library.path());
        // The pipeline moves into the Recorder; the raw pointer stays usable while the recorder
        // lives and exposes the config it was started with.
        auto pipeline = std::make_unique<ScriptedPipeline>();
        ScriptedPipeline *engine = pipeline.get();
        Recorder recorder(std::move(pipeline), store);
        const std::optional<RecorderFailure> failure =
            QCoro::waitFor(recorder.start(RecordingTarget {quint32(1), QRect(0, 0, 320, 240)}));
        QVERIFY(!failure);
        QVERIFY(engine->config);
        QCOMPARE(engine->config->systemAudio, false);
        QCOMPARE(engine->config->microphone, false);
        recorder.stop();
        // Emitting finished ends the recording so the Recorder can file it; the store should then
        // hold one item.
        emit engine->finished();
        // Filing reads the video's length through GStreamer, whose first start is slow on a
        // loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 1, 30'000);
    }

    void loginToggleWritesTheAutostartEntry()
    {
        // The entry's path is taken before any view exists, so it can be checked after each
        // toggle.
        const QString entry = LoginItem(m_program).entryPath();
        {
            const auto view = shownView();
            QVERIFY(view);
            view->loginToggle()->click();
            QVERIFY(view->loginToggle()->isChecked());
            QVERIFY(QFile::exists(entry));
            // LoginItem reads the state from the entry file on its own, apart from the view.
            QVERIFY(LoginItem(m_program).isEnabled());
            view->loginToggle()->click();
            QVERIFY(!QFile::exists(entry));
        }
        {
            // Read when the view is made: an entry made elsewhere shows as on.
            QVERIFY(!LoginItem(m_program).setEnabled(true));
            const auto view = shownView();
            QVERIFY(view);
            QVERIFY(view->loginToggle()->isChecked());
            QVERIFY(!LoginItem(m_program).setEnabled(false));
        }

        // A file where the autostart folder should be: the toggle falls back, with the red line.
        const QString folder = QFileInfo(entry).path();
        // Removing the autostart folder and creating a plain file under its name makes the next
        // write of the entry fail.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto view = shownView();
        QVERIFY(view);
        view->loginToggle()->click();
        QVERIFY(!view->loginToggle()->isChecked());
        QVERIFY(view->loginError());
        QVERIFY(view->loginError()->startsWith(QStringLiteral("Não foi possível alterar: ")));
        QVERIFY(view->loginError()->endsWith(QStringLiteral(". Verifique a pasta ~/.config/autostart e tente de novo.")));
        QVERIFY(!view->loginErrorLine()->isHidden());
        // The red line shows exactly the text of loginError().
        QCOMPARE(view->loginErrorLine()->text(), *view->loginError());

        // The line stays until a change succeeds.
        QVERIFY(blocker.remove());
        view->loginToggle()->click();
        QVERIFY(view->loginToggle()->isChecked());
        QCOMPARE(view->loginError(), std::nullopt);
        QVERIFY(view->loginErrorLine()->isHidden());
        // Leaves no autostart entry behind for later tests.
        QVERIFY(!LoginItem(m_program).setEnabled(false));
    }

    // Clears preferences so nothing set here outlives the run.
    void cleanupTestCase() { clearSettings(); }
};

ZIVOZODU_TEST_MAIN(SettingsViewTest, QApplication)
#include "tst_settingsview.moc"
