/*
 * Runs AppDelegate's runOCR and runDescribe on images stored in the library. Each test checks the
 * toast, the clipboard, the store and the result window. Before each test, init makes fresh
 * Services and a fresh AppDelegate in a folder named after the test, and puts "antes" on the
 * clipboard; cleanup drops the delegate before the services it holds. Test images are drawn with
 * QPainter and stored as PNG screenshots. Description tests make a FakeProviderServer the active
 * custom provider through Preferences. The secret-service daemon starts once for the whole test
 * case.
 */
#include "TestMain.h"

#include "FakeProviderServer.h"
#include "SecretServiceDaemon.h"
#include "TestServices.h"

#include "app/AppDelegate.h"
#include "library/PngEncoder.h"
#include "library/Store.h"
#include "services/Pasteboard.h"
#include "services/Preferences.h"

#include <QApplication>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <QCoroTask>

// Recognition and description of library images, on a real X display and clipboard, with
// the real recogniser and a provider played by a local HTTP server.
class TestTextFlows : public QObject
{
    Q_OBJECT

    SecretServiceDaemon m_daemon;
    // This one temporary folder is shared, and each test function gets its own subfolder of it.
    QTemporaryDir m_dir;
    // These are held by pointer so init and cleanup can rebuild them; the delegate is built over
    // the services, so it is reset first.
    std::unique_ptr<Services> m_services;
    std::unique_ptr<AppDelegate> m_delegate;

    // The height grows by 44 pixels a line, so two lines give a 900×148 image with baselines at y
    // 60 and 104. Dark text on white keeps it readable for the recogniser.
    Item textShot(const QStringList &lines)
    {
        QFont font(QStringLiteral("Noto Sans"));
        font.setPixelSize(28);
        QImage image(900, 60 + 44 * int(lines.size()), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(25, 25, 25));
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(30, 60 + 44 * i), lines[i]);
        painter.end();
        // The test relies on encoding and storing both succeeding; value() is taken without a
        // check.
        return m_services->store.addImage(*pngData(image), ItemKind::screenshot).value();
    }

    // A uniform grey image with nothing drawn on it, for the no-text path.
    Item blankShot()
    {
        QImage image(600, 300, QImage::Format_RGB32);
        image.fill(QColor(240, 240, 240));
        return m_services->store.addImage(*pngData(image), ItemKind::screenshot).value();
    }

    QString toastText() const
    {
        // The panel's accessible name stands in for what the toast shows; with no panel this gives
        // an empty string.
        return m_services->toast.panel() ? m_services->toast.panel()->accessibleName() : QString();
    }

    void useCustomProvider(const FakeProviderServer &server)
    {
        Preferences::set(Preferences::Keys::activeProvider, QStringLiteral("custom"));
        Preferences::set(Preferences::Keys::modelCustom, QStringLiteral("m"));
        // The server's URL plus /v1 becomes the custom base, and "m" the model.
        Preferences::set(Preferences::Keys::baseCustom, server.url() + QStringLiteral("/v1"));
    }

    static QByteArray chatAnswer(const QString &content)
    {
        const QJsonObject message{{"content", content}};
        const QJsonObject choice{{"message", message}};
        // Builds a compact {"choices":[{"message":{"content":…}}]} body with the given text as the
        // only choice's content.
        return QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
    }

private slots:
    void initTestCase() { QVERIFY(m_daemon.start()); }

    void init()
    {
        // Preferences outlive a test, so a provider chosen by an earlier test is cleared here.
        Preferences::set(Preferences::Keys::activeProvider, QString());
        m_services = std::make_unique<Services>(testServices(m_dir.filePath(QTest::currentTestFunction())));
        m_delegate = std::make_unique<AppDelegate>(*m_services);
        // Something else on the clipboard first, so every write is seen to replace it.
        m_delegate->clipboard().copyText(QStringLiteral("antes"));
    }

    void cleanup()
    {
        // The delegate goes first, since it was built over these services.
        m_delegate.reset(); // the result window goes with it
        m_services.reset();
    }

    void recognisedTextGoesToClipboardLibraryAndWindow()
    {
        const QStringList lines{QStringLiteral("Relatório mensal de vendas"), QStringLiteral("Total do trimestre")};
        const Item shot = textShot(lines);
        // The task is started but not awaited yet, so the toast shown before its first suspension
        // can be read.
        QCoro::Task<> flow = m_delegate->runOCR(shot);
        QCOMPARE(toastText(), QStringLiteral("Reconhecendo texto…"));
        QCoro::waitFor(std::move(flow));

        const QString expected = lines.join(u'\n');
        QCOMPARE(m_services->pasteboard.text().value_or(QString()), expected);
        // The delegate's clipboard has recorded the count of its own write, so a later poll sees
        // nothing new.
        QCOMPARE(m_delegate->clipboard().lastChangeCount(), m_services->pasteboard.changeCount());
        // The store holds the screenshot and the OCR item, and first() is the newer OCR item.
        QCOMPARE(m_services->store.items().size(), 2);
        const Item stored = m_services->store.items().first();
        QCOMPARE(stored.kind, ItemKind::ocr);
        QCOMPARE(stored.text.value_or(QString()), expected);
        // OCR items carry no source; the description tests expect one.
        QVERIFY(!stored.source);
        QVERIFY(!m_services->toast.panel()); // hidden before the window opens
        QWidget *window = m_delegate->textFlows().resultWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->findChild<QPlainTextEdit *>()->toPlainText(), expected);

        // The window's copy button copies its current text through the program.
        window->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Total editado"));
        // The copy button is found by its label "Copiar".
        const auto buttons = window->findChildren<QPushButton *>();
        const auto copy = std::find_if(buttons.begin(), buttons.end(),
                                       [](QPushButton *b) { return b->text() == QStringLiteral("Copiar"); });
        QVERIFY(copy != buttons.end());
        (*copy)->click();
        QCOMPARE(m_services->pasteboard.text().value_or(QString()), QStringLiteral("Total editado"));
        QCOMPARE(m_delegate->clipboard().lastChangeCount(), m_services->pasteboard.changeCount());
        QCOMPARE(toastText(), QStringLiteral("Texto copiado"));

        // The program's own copy never comes back as clipboard history.
        m_delegate->clipboard().poll();
        // The count stays at 2, so polling added no history item for the program's own copy.
        QCOMPARE(m_services->store.items().size(), 2);
    }

    // A blank image ends with a toast and nothing else: no item is added, the clipboard keeps
    // "antes" and no window opens.
    void blankImageFindsNoText()
    {
        const Item shot = blankShot();
        QCoro::waitFor(m_delegate->runOCR(shot));
        QCOMPARE(toastText(), QStringLiteral("Nenhum texto encontrado"));
        QCOMPARE(m_services->store.items().size(), 1);
        QCOMPARE(m_services->pasteboard.text().value_or(QString()), QStringLiteral("antes"));
        QVERIFY(!m_delegate->textFlows().resultWindow());
    }

    // A text item has no image file. The toast is hidden first, so any toast either flow shows
    // would be seen.
    void itemWithoutFileDoesNothing()
    {
        const Item text = m_services->store.addText(QStringLiteral("só texto"), ItemKind::ocr);
        m_services->toast.hide();
        QCoro::waitFor(m_delegate->runOCR(text));
        QCoro::waitFor(m_delegate->runDescribe(text));
        QVERIFY(!m_services->toast.panel());
        QCOMPARE(m_services->store.items().size(), 1);
        QCOMPARE(m_services->pasteboard.text().value_or(QString()), QStringLiteral("antes"));
    }

    void providerDescriptionIsCopiedStoredAndQuoted()
    {
        FakeProviderServer server;
        useCustomProvider(server);
        // 200 user-perceived characters, some of them more than one code unit.
        QString answer;
        // The phrase is repeated until there are at least 400 code units. Its emoji sequence is
        // one grapheme but many code units, so code units and characters differ.
        while (answer.size() < 400)
            answer += QStringLiteral("Uma tela de configurações 👩🏽‍💻 com três botões, ");
        QString description;
        QString first80;
        int count = 0;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, answer);
        // This walks grapheme boundaries until there are 200 graphemes or toNextBoundary returns
        // -1. first80 keeps the text after the first 80, which is what the toast quotes.
        for (qsizetype start = 0, end; count < 200 && (end = finder.toNextBoundary()) != -1; start = end, ++count) {
            description += answer.mid(start, end - start);
            if (count < 80)
                first80 = description;
        }
        // Spaces and a newline around the answer are expected to be trimmed before it is stored
        // and copied.
        server.answer(200, chatAnswer(QStringLiteral("  ") + description + QStringLiteral("\n")));

        const Item shot = textShot({QStringLiteral("Configurações")});
        QCoro::Task<> flow = m_delegate->runDescribe(shot);
        // Personalizado is the name the custom provider shows.
        QCOMPARE(toastText(), QStringLiteral("Analisando com Personalizado…"));
        QCoro::waitFor(std::move(flow));

        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(toastText(), QStringLiteral("Descrição copiada: ") + first80);
        QCOMPARE(m_services->pasteboard.text().value_or(QString()), description);
        QCOMPARE(m_delegate->clipboard().lastChangeCount(), m_services->pasteboard.changeCount());
        const Item stored = m_services->store.items().first();
        QCOMPARE(stored.kind, ItemKind::ai);
        QCOMPARE(stored.text.value_or(QString()), description);
        QCOMPARE(stored.source.value_or(QString()), QStringLiteral("Personalizado"));
        QVERIFY(!m_delegate->textFlows().resultWindow()); // a description opens no window
    }

    // A 500 with a JSON error message is toasted with the provider name, the status and the
    // message; nothing is stored or copied.
    void providerErrorIsToastedAndNothingStored()
    {
        FakeProviderServer server;
        useCustomProvider(server);
        server.answer(500, R"({"error":{"message":"modelo indisponível"}})");
        QCoro::waitFor(m_delegate->runDescribe(textShot({QStringLiteral("Olá")})));
        QCOMPARE(toastText(), QStringLiteral("Personalizado respondeu 500: modelo indisponível"));
        QCOMPARE(m_services->store.items().size(), 1);
        QCOMPARE(m_services->pasteboard.text().value_or(QString()), QStringLiteral("antes"));
    }

    // The fallback's source is Nativo, and its text is expected to contain the line drawn in the
    // image.
    void unconfiguredProviderFallsBackToTheNativeDescription()
    {
        // Named but without a key: not configured, so the offline description is used.
        Preferences::set(Preferences::Keys::activeProvider, QStringLiteral("anthropic"));
        const Item shot = textShot({QStringLiteral("Painel de controle")});
        QCoro::Task<> flow = m_delegate->runDescribe(shot);
        QCOMPARE(toastText(), QStringLiteral("Analisando localmente…"));
        QCoro::waitFor(std::move(flow));

        const Item stored = m_services->store.items().first();
        QCOMPARE(stored.kind, ItemKind::ai);
        QCOMPARE(stored.source.value_or(QString()), QStringLiteral("Nativo"));
        // VERIFY2 prints the stored text when the check fails.
        QVERIFY2(stored.text.value_or(QString()).contains(QStringLiteral("Painel de controle")), qPrintable(stored.text.value_or(QString())));
        QCOMPARE(m_services->pasteboard.text().value_or(QString()), stored.text.value_or(QString()));
        QVERIFY(toastText().startsWith(QStringLiteral("Descrição copiada: ")));
    }
};

ZIVOZODU_TEST_MAIN(TestTextFlows, QApplication)
#include "tst_textflows.moc"
