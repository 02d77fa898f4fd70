/*
 * Drives an OverlayView through synthesized mouse presses, key clicks and toolbar buttons, then
 * checks its tool, colour, annotation list, text field and finish callback. init builds a fresh
 * 800x600 view over a 1600x1200 frozen image for every test. It records each onFinish call in
 * finishes, lastAction and lastBytes. It also drags out the selection (100, 100, 400, 300), so
 * later clicks at points like (200, 200) land inside it. cleanup destroys the view after each
 * test. Some checks match expected trace lines with logged() to see which path a key or button
 * took.
 */
#include "TestMain.h"
#include "TraceText.h"

#include "OverlayTestSupport.h"

#include "overlay/ColorSwatch.h"
#include "overlay/OverlayToolbar.h"
#include "overlay/OverlayView.h"
#include "services/Trace.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

using namespace OverlayInput;


// Annotations, the toolbar and the keyboard of the overlay view.
class AnnotationsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<OverlayView> view;
    // Number of onFinish calls since init. Tests compare it to tell a finish or cancel apart from
    // a key that did nothing.
    int finishes = 0;
    // Action passed by the latest onFinish call; empty until one happens.
    std::optional<ShotAction> lastAction;
    // Bytes passed by the latest onFinish call. They stay nullopt before any call, and also after
    // a finish without an image, as Escape and the cancel button produce.
    std::optional<QByteArray> lastBytes;

    // QVERIFY inside a helper returns only from the helper, so a missing field marks the test
    // failed but the caller carries on.
    void typeText(const QString &text)
    {
        QVERIFY(view->textField());
        QTest::keyClicks(view->textField(), text);
    }

private slots:
    // The frozen image has two pixels per logical point, so the 400x300 selection copies as
    // 800x600 pixels.
    void init()
    {
        view = std::make_unique<OverlayView>(QRectF(0, 0, 800, 600), testScreenImage(QSize(1600, 1200)), std::nullopt);
        finishes = 0;
        lastAction.reset();
        lastBytes.reset();
        // Bytes are moved in because some tests decode them into an image afterwards.
        view->onFinish = [this](ShotAction action, std::optional<QByteArray> bytes) {
            ++finishes;
            lastAction = action;
            lastBytes = std::move(bytes);
        };
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        // (102, 102) sits on this selection's top-left corner, which
        // shapesKeepOnePointAndPenStrokesEveryDragEvent relies on.
        dragOut(view.get(), QPointF(100, 100), QPointF(500, 400)); // selection (100, 100, 400, 300)
    }

    // Destroying the view here keeps one test's window and callback from reaching the next.
    void cleanup() { view.reset(); }

    // Picking the active tool again turns drawing off, and so does an index outside the tool list
    // while a tool is on. With no tool, a press inside the selection enters moving mode instead of
    // drawing.
    void pickingTheActiveToolSwitchesDrawingOff()
    {
        view->pickTool(int(Tool::rect));
        QCOMPARE(view->tool(), std::optional(Tool::rect));
        view->pickTool(int(Tool::ellipse));
        QCOMPARE(view->tool(), std::optional(Tool::ellipse));
        view->pickTool(int(Tool::ellipse));
        QCOMPARE(view->tool(), std::nullopt);
        // With no tool a click inside the selection moves it.
        press(view.get(), QPointF(200, 200));
        QCOMPARE(view->mode().kind, Mode::moving);
        release(view.get(), QPointF(200, 200));
        view->pickTool(int(Tool::pen));
        // 42 is past every tool index, so it takes the off branch rather than picking a tool.
        view->pickTool(42); // out of range while a tool is active: off
        QCOMPARE(view->tool(), std::nullopt);
    }

    // A colour pick with no active tool also selects the arrow; with a tool active only the colour
    // changes. Indices 3 and 6 map to green and black in the colour order this test expects.
    void pickingAColourWithoutAToolChoosesTheArrow()
    {
        view->pickColor(3);
        QCOMPARE(view->tool(), std::optional(Tool::arrow));
        QCOMPARE(view->color(), SystemColors::green);
        view->pickTool(int(Tool::rect));
        view->pickColor(6);
        QCOMPARE(view->tool(), std::optional(Tool::rect));
        QCOMPARE(view->color(), QColor(Qt::black));
    }

    // A pen stroke stores the press point plus one point per drag event (1 + 5 = 6). A line stores
    // only its start in points, with the last position in end. Drawing inside the selection never
    // moves it.
    void shapesKeepOnePointAndPenStrokesEveryDragEvent()
    {
        view->pickTool(int(Tool::pen));
        press(view.get(), QPointF(150, 150));
        QCOMPARE(view->mode().kind, Mode::drawing);
        for (int i = 1; i <= 5; ++i)
            drag(view.get(), QPointF(150 + 10 * i, 150));
        release(view.get(), QPointF(200, 150));
        QCOMPARE(view->annotations().last().points.size(), 6);
        QCOMPARE(view->annotations().last().end, QPointF(200, 150));
        QCOMPARE(view->selection(), std::optional(QRectF(100, 100, 400, 300))); // not moved

        view->pickTool(int(Tool::line));
        dragOut(view.get(), QPointF(150, 200), QPointF(300, 250));
        const Annotation &line = view->annotations().last();
        QCOMPARE(line.points, QList<QPointF>{QPointF(150, 200)});
        QCOMPARE(line.start, QPointF(150, 200));
        QCOMPARE(line.end, QPointF(300, 250));
        // Red is the colour in effect before any pickColor call.
        QCOMPARE(line.color, SystemColors::red);

        // A click on a handle inside the reach of the tool test draws instead of resizing.
        press(view.get(), QPointF(102, 102));
        QCOMPARE(view->mode().kind, Mode::drawing);
        release(view.get(), QPointF(102, 102));
        QCOMPARE(view->annotations().size(), 3); // zero-size mark, removable by undo
    }

    // A text click opens a 240x28 field whose top sits 4 points above the click (200 → 196) and
    // leaves the mode at its default. Return commits the trimmed text as an annotation with start
    // and end at the click and no points. Whitespace-only text adds nothing.
    void textIsTrimmedAndBlankTextDiscarded()
    {
        view->pickTool(int(Tool::text));
        press(view.get(), QPointF(200, 200));
        release(view.get(), QPointF(200, 200));
        QVERIFY(view->textField());
        QCOMPARE(view->textField()->geometry(), QRect(200, 196, 240, 28));
        QCOMPARE(view->textField()->placeholderText(), QStringLiteral("Digite…"));
        QCOMPARE(view->mode(), Mode()); // a text click leaves the mode alone
        typeText(QStringLiteral("  ola  "));
        QTest::keyClick(view->textField(), Qt::Key_Return);
        QVERIFY(!view->textField());
        QCOMPARE(view->annotations().size(), 1);
        const Annotation &text = view->annotations().last();
        QCOMPARE(text.text, QStringLiteral("ola"));
        QCOMPARE(text.start, QPointF(200, 200));
        QCOMPARE(text.end, QPointF(200, 200));
        QVERIFY(text.points.isEmpty());

        // With the text tool still on, a bare press is enough to open a field; no release is
        // needed.
        press(view.get(), QPointF(250, 250));
        typeText(QStringLiteral("   "));
        QTest::keyClick(view->textField(), Qt::Key_Return);
        QCOMPARE(view->annotations().size(), 1);
    }

    // A press elsewhere while a field is open commits that field's text and opens the next one at
    // the new point, again 4 points higher (300 → 296).
    void clickingElsewhereCommitsAndOpensANewField()
    {
        view->pickTool(int(Tool::text));
        press(view.get(), QPointF(200, 200));
        typeText(QStringLiteral("primeiro"));
        press(view.get(), QPointF(300, 300));
        QCOMPARE(view->annotations().size(), 1);
        QCOMPARE(view->annotations().last().text, QStringLiteral("primeiro"));
        QVERIFY(view->textField());
        QCOMPARE(view->textField()->pos(), QPoint(300, 296));
    }

    // Escape first closes an open field and throws its text away without finishing. Only an Escape
    // with no field open ends the overlay, and it passes no bytes.
    void escapeInTheFieldDiscardsThenASecondEscapeCancels()
    {
        view->pickTool(int(Tool::text));
        press(view.get(), QPointF(200, 200));
        typeText(QStringLiteral("rascunho"));
        view->handleEscape(); // the global Escape key goes the same way
        QVERIFY(logged("handleEscape textField=true"));
        QVERIFY(!view->textField());
        QVERIFY(view->annotations().isEmpty());
        QCOMPARE(finishes, 0);

        // Escape typed into a field is the field's own: it discards and the overlay stays.
        press(view.get(), QPointF(220, 220));
        typeText(QStringLiteral("outro"));
        QTest::keyClick(view->textField(), Qt::Key_Escape);
        QVERIFY(!view->textField());
        QCOMPARE(finishes, 0);

        // No field is open now, so this Escape reaches the view and finishes.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QVERIFY(logged("handleEscape textField=false"));
        QCOMPARE(finishes, 1);
        QCOMPARE(lastBytes, std::nullopt);
    }

    // Undo removes annotations newest first, whether it comes from Ctrl+Z, Meta+Z or the toolbar
    // button. On an empty list it does nothing.
    void undoRemovesInCreationOrder()
    {
        view->pickTool(int(Tool::rect));
        dragOut(view.get(), QPointF(150, 150), QPointF(200, 200));
        view->pickTool(int(Tool::ellipse));
        dragOut(view.get(), QPointF(250, 250), QPointF(300, 300));
        view->pickTool(int(Tool::text));
        press(view.get(), QPointF(350, 350));
        typeText(QStringLiteral("nota"));
        QTest::keyClick(view->textField(), Qt::Key_Return);
        QCOMPARE(view->annotations().size(), 3);

        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view->annotations().size(), 2);
        QCOMPARE(view->annotations().last().tool, Tool::ellipse);
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::MetaModifier); // Super stands for Command too
        QCOMPARE(view->annotations().last().tool, Tool::rect);
        view->toolbar()->buttonWithTooltip(QStringLiteral("Desfazer (⌘Z)"))->click();
        QVERIFY(view->annotations().isEmpty());
        view->undo(); // harmless on an empty list
        QVERIFY(view->annotations().isEmpty());
    }

    // A field still open when Copy is clicked ends up in both the image and the list. The finish
    // trace reports annotations=0, yet the list holds one afterwards. The field at (120, 120) is
    // 20 points inside the selection's corner, so its white text starts near pixel (40, 40) of the
    // 2x copy, which is where the scan begins.
    void uncommittedTextIsPartOfTheCopy()
    {
        view->pickColor(5); // white, arrow tool
        view->pickTool(int(Tool::text));
        press(view.get(), QPointF(120, 120));
        typeText(QStringLiteral("MMMMMM"));
        view->toolbar()->buttonWithTooltip(QStringLiteral("Copiar (⌘C / Enter)"))->click();
        QVERIFY(logged("finish(copy) sel=400x300 annotations=0"));
        QCOMPARE(finishes, 1);
        QCOMPARE(lastAction, std::optional(ShotAction::copy));
        QCOMPARE(view->annotations().size(), 1);
        const QImage image = QImage::fromData(*lastBytes);
        QCOMPARE(image.size(), QSize(800, 600));
        int white = 0;
        for (int y = 40; y < 100; ++y)
            for (int x = 40; x < 400; ++x)
                white += image.pixelColor(x, y) == QColor(Qt::white);
        QVERIFY(white > 100);
    }

    // While a selection exists, Ctrl+S saves with bytes and keypad Enter copies. After
    // resetSelection, Return, Ctrl+C and Ctrl+S finish nothing, so the count stays at 2.
    void keyMapWithAndWithoutSelection()
    {
        QTest::keyClick(view.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(lastAction, std::optional(ShotAction::save));
        QVERIFY(lastBytes.has_value());
        QTest::keyClick(view.get(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(finishes, 2);
        QCOMPARE(lastAction, std::optional(ShotAction::copy));
        QVERIFY(logged("keyDown code=76 mods=0"));

        view->resetSelection();
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(view.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(finishes, 2);
    }

    // The toolbar holds 24 widgets. They are six tools, a separator, seven colour buttons, a
    // separator, undo, a separator and seven action buttons. Separators are 1x18 widgets that are
    // not buttons. Colour buttons are 20 points wide and the other buttons 28.
    void toolbarHasItsElementsInOrder()
    {
        OverlayToolbar *toolbar = view->toolbar();
        QVERIFY(toolbar && toolbar->isVisible());
        const QList<QWidget *> elements = toolbar->elements();
        QCOMPARE(elements.size(), 24);
        const QStringList tooltips = {
            "Retângulo", "Elipse", "Linha", "Seta", "Caneta", "Texto", "|", "", "", "", "", "", "", "", "|",
            "Desfazer (⌘Z)", "|", "Descrever com IA", "Extrair texto (OCR)", "Compartilhar por link público",
            "Salvar (⌘S)", "Copiar (⌘C / Enter)", "Refazer seleção (botão direito)", "Cancelar captura (Esc)"};
        for (int i = 0; i < 24; ++i) {
            QWidget *element = elements[i];
            if (tooltips[i] == QLatin1String("|")) {
                QVERIFY(!qobject_cast<QToolButton *>(element));
                QCOMPARE(element->size(), QSize(1, 18));
                continue;
            }
            auto *button = qobject_cast<QToolButton *>(element);
            QVERIFY2(button, qPrintable(QString::number(i)));
            QCOMPARE(button->toolTip(), tooltips[i]);
            const bool colour = i >= 7 && i <= 13;
            QCOMPARE(button->size(), colour ? QSize(20, 28) : QSize(28, 28));
            // Tools keep their own index, colours their index minus 7 (element 9 → tag 2), and all
            // other buttons carry 0.
            QCOMPARE(button->property("tag").toInt(), i < 6 ? i : colour ? i - 7 : 0);
        }
        QCOMPARE(toolbar->toolButtons().size(), 6);
        QCOMPARE(toolbar->colorButtons().size(), 7);

        toolbar->buttonWithTooltip(QStringLiteral("Extrair texto (OCR)"))->click();
        QCOMPARE(lastAction, std::optional(ShotAction::ocr));
        toolbar->buttonWithTooltip(QStringLiteral("Cancelar captura (Esc)"))->click();
        QCOMPARE(lastBytes, std::nullopt);
    }

    // Clicking a tool button sets the view's tool and highlights only that button. Clicking a
    // colour button marks only that swatch as selected.
    void toolbarHighlightsTheToolAndTheColour()
    {
        OverlayToolbar *toolbar = view->toolbar();
        toolbar->toolButtons()[int(Tool::pen)]->click();
        QCOMPARE(view->tool(), std::optional(Tool::pen));
        QVERIFY(toolbar->toolButtons()[int(Tool::pen)]->property("highlighted").toBool());
        QVERIFY(!toolbar->toolButtons()[int(Tool::rect)]->property("highlighted").toBool());
        toolbar->colorButtons()[4]->click();
        QCOMPARE(view->color(), SystemColors::blue);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(toolbar->colorButtons()[i]->property("selected").toBool(), i == 4);
    }

    // The reselect button clears the selection and annotations and hides the toolbar, but the tool
    // stays on. So the next pickTool of the same tool switches it off, and a drag makes a new
    // selection that shows the toolbar again.
    void reselectClearsAndHidesTheToolbar()
    {
        view->pickTool(int(Tool::rect));
        dragOut(view.get(), QPointF(150, 150), QPointF(200, 200));
        view->toolbar()->buttonWithTooltip(QStringLiteral("Refazer seleção (botão direito)"))->click();
        QCOMPARE(view->selection(), std::nullopt);
        QVERIFY(view->annotations().isEmpty());
        QVERIFY(!view->toolbar()->isVisible());
        view->pickTool(int(Tool::rect)); // the tool was on: now off, so a new drag selects
        dragOut(view.get(), QPointF(50, 50), QPointF(150, 150));
        QVERIFY(view->toolbar()->isVisible());
    }

    // The swatch is 18x18 and compared by pixel counts rather than exact images. Points (9, 0) and
    // (9, 1) lie mid-width on the top edge, where only the selected swatch paints its ring. A ring
    // with more blue than red is what the test accepts as the accent.
    void swatchOfTheCurrentColourIsLargerWithARing()
    {
        const QImage plain = swatchImage(SystemColors::green, false, SystemColors::accent, 1);
        const QImage selected = swatchImage(SystemColors::green, true, SystemColors::accent, 1);
        QCOMPARE(plain.size(), QSize(18, 18));
        // Inset 3 versus 2: the selected dot covers more pixels of its colour.
        const auto greenPixels = [](const QImage &image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += QColor::fromRgba(image.pixel(x, y)) == SystemColors::green;
            return n;
        };
        QVERIFY(greenPixels(selected) > greenPixels(plain) + 20);
        // The accent ring on the outer edge, only when selected.
        QCOMPARE(qAlpha(plain.pixel(9, 1)), 0);
        QCOMPARE(qAlpha(plain.pixel(9, 0)), 0);
        const QColor ring = QColor::fromRgba(selected.pixel(9, 1));
        QVERIFY(ring.alpha() > 100 && ring.blue() > ring.red());
    }

    // installPreview sets a fixed sample state: three annotations with a text third, the arrow
    // tool, orange and a visible toolbar.
    void previewState()
    {
        view->installPreview(QRectF(300, 190, 840 - 400, 300));
        QCOMPARE(view->annotations().size(), 3);
        QCOMPARE(view->annotations()[2].text, QStringLiteral("Revisar aqui"));
        QCOMPARE(view->tool(), std::optional(Tool::arrow));
        QCOMPARE(view->color(), SystemColors::orange);
        QVERIFY(view->toolbar()->isVisible());
    }
};

ZIVOZODU_TEST_MAIN(AnnotationsTest, QApplication)
#include "tst_annotations.moc"
