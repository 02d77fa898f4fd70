/*
 * Tests ToastPanel and Symbols without showing a window. Every symbol the program uses must map to
 * an icon in the current theme, and an unknown symbol leaves the icon area empty at the same size.
 * Text is laid out by layoutLines into at most maxLines lines, each within maxTextWidth. The panel
 * is set up never to take focus and to show outside text as plain text.
 */
#include "TestMain.h"

#include "services/ui/SymbolIcons.h"
#include "services/Symbols.h"
#include "services/ui/ToastPanel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

class ToastPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void everySymbolHasAThemedIcon_data()
    {
        QTest::addColumn<QString>("symbol");
        // Each listed name becomes its own data row, so a missing mapping or theme icon fails by
        // name.
        for (const char *symbol :
             {"arrow.counterclockwise", "arrow.up.right", "arrow.uturn.backward", "camera.viewfinder",
              "character.bubble", "checkmark.circle.fill", "circle", "doc.on.clipboard", "doc.on.doc",
              "exclamationmark.triangle.fill", "folder", "line.diagonal", "link", "link.badge.plus", "pencil.tip",
              "play.circle.fill", "play.fill", "record.circle", "record.circle.fill", "rectangle",
              "rectangle.dashed", "safari", "sparkles", "square.and.arrow.down", "square.and.arrow.up",
              "square.and.arrow.up.on.square", "text.viewfinder", "textformat", "trash", "video.fill", "viewfinder",
              "xmark"})
            QTest::newRow(symbol) << QString::fromLatin1(symbol);
    }
    void everySymbolHasAThemedIcon()
    {
        QFETCH(QString, symbol);
        QVERIFY(!Symbols::iconName(symbol).isEmpty());
        // On failure the message names the theme icon that could not be loaded.
        QVERIFY2(!Symbols::icon(symbol).isNull(), qPrintable(Symbols::iconName(symbol)));
    }

    void unknownSymbolLeavesAnEmptyIconArea()
    {
        QVERIFY(Symbols::iconName(QStringLiteral("no.such.symbol")).isEmpty());
        ToastPanel unknown(QStringLiteral("Texto copiado"), QStringLiteral("no.such.symbol"));
        ToastPanel known(QStringLiteral("Texto copiado"), QStringLiteral("checkmark.circle.fill"));
        QVERIFY(!unknown.hasIcon());
        QVERIFY(known.hasIcon());
        unknown.adjustSize();
        known.adjustSize();
        // Equal sizes show that the icon area is kept even when no icon is drawn.
        QCOMPARE(unknown.size(), known.size());
        QCOMPARE(unknown.shownText(), QStringLiteral("Texto copiado"));
    }

    void textWrapsToTwoLinesAndEndsInAnEllipsis_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << "Screenshot copiado e salvo no histórico" << 1 << false;
        QTest::newRow("two lines") << QString("Atalho ⌥⌘P (Capturar seleção) já está em uso por outro app e não "
                                              "pôde ser registrado")
                                   << 2 << false;
        // Forty repeated words need more than two lines, so the second line ends in an ellipsis.
        QTest::newRow("longer than two lines") << QString("Descrição copiada: ").append(QString("palavra ").repeated(40))
                                               << 2 << true;
        // With no space to break at, the word is still cut to fit the width and elided.
        QTest::newRow("one unbroken word") << QString(200, QLatin1Char('x')) << 2 << true;
        // The line feed forces the break, giving two lines with nothing lost.
        QTest::newRow("line feed") << "primeira\nsegunda" << 2 << false;
    }
    void textWrapsToTwoLinesAndEndsInAnEllipsis()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, elided);
        const QFont font = ToastPanel::labelFont();
        const QStringList shown = ToastPanel::layoutLines(text, font, ToastPanel::maxTextWidth, ToastPanel::maxLines);
        QCOMPARE(shown.size(), lines);
        // QChar 0x2026 is the horizontal ellipsis, and it ends the last line only when text was
        // cut.
        QCOMPARE(shown.last().endsWith(QChar(0x2026)), elided);
        for (const QString &line : shown)
            QVERIFY(QFontMetrics(font).horizontalAdvance(line) <= ToastPanel::maxTextWidth);
        if (!elided) // nothing lost
            QCOMPARE(shown.join(QLatin1Char(' ')).simplified(), text.simplified());
    }

    void panelNeverTakesFocus()
    {
        ToastPanel panel(QStringLiteral("Link copiado"), QStringLiteral("link"));
        QVERIFY(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(panel.testAttribute(Qt::WA_ShowWithoutActivating));
        // The window flags, the attribute and the focus policy together keep the panel from being
        // activated or taking keyboard focus.
        QCOMPARE(panel.focusPolicy(), Qt::NoFocus);
    }

    // Texts come from AI providers, servers and file names: markup in them is shown as typed.
    void outsideTextIsPlainText()
    {
        const QString text = QStringLiteral("Exportado: <b>nota</b> & <img src=x>.png");
        ToastPanel panel(text, QStringLiteral("square.and.arrow.up"));
        const QList<QLabel *> labels = panel.findChildren<QLabel *>();
        // The first label with non-empty text is taken as the one showing the message.
        const auto shown = std::find_if(labels.begin(), labels.end(), [](QLabel *label) { return !label->text().isEmpty(); });
        QVERIFY(shown != labels.end());
        // PlainText stops tags such as <b> and <img> from being rendered or loaded.
        QCOMPARE((*shown)->textFormat(), Qt::PlainText);
        QCOMPARE(panel.shownText(), text);
    }
};

ZIVOZODU_TEST_MAIN(ToastPanelTest, QApplication)
#include "tst_toastpanel.moc"
