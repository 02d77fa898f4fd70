/*
 * Tests the demo screenshot renderer by running the built program with --render-shots as a child
 * process, with no display and with TMPDIR pointed at a private folder. initTestCase renders once
 * into m_shots and checks that the user's existing library folder is left unchanged byte for byte.
 * Later tests read those pictures, or render again at another scale or into a target that cannot
 * be written. Pixel checks compare the overlay picture with the plain desktop to find the
 * selection, handles and label, and an OCR run reads the library picture's text.
 */
#include "TestMain.h"

#include "library/PngEncoder.h"
#include "library/Store.h"
#include "overlay/Annotation.h"
#include "overlay/OverlayToolbar.h"
#include "overlay/OverlayView.h"
#include "shots/DemoDesktop.h"
#include "shots/Shots.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Names and sizes at one pixel per point are paired by index; at scale n, each expected size is
// multiplied by n.
const QStringList pictures {"desktop.png", "overlay.png", "biblioteca.png", "ajustes.png"};
const QList<QSize> pictureSizes {{1440, 900}, {1440, 900}, {860, 560}, {520, 900}};

// Every file under `folder` with a digest of its bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    // Keys are full paths and values are SHA-256 digests, so two maps are equal only when the same
    // files hold the same bytes. Files that cannot be opened are left out.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// True only when all three channels are strictly lower, which is how the dimmed area outside the
// selection is told apart from the desktop.
bool darker(QRgb dimmed, QRgb plain)
{
    return qRed(dimmed) < qRed(plain) && qGreen(dimmed) < qGreen(plain) && qBlue(dimmed) < qBlue(plain);
}

} // namespace

// The demo renderer as the program runs it, and the pictures it makes.
class ShotsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp; // the renders' TMPDIR: their temporary libraries must not stay
    // Holds the pictures of the first render, which several tests read.
    QTemporaryDir m_shots;

    // Runs `zivozodu --render-shots <folder>` with no display; returns the exit code.
    int render(const QString &folder, const QStringList &extra = {})
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DISPLAY and QT_QPA_PLATFORM are removed, so the render must work without a screen.
        environment.remove("DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("TMPDIR", m_temp.path());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(ZIVOZODU_BINARY), QStringList {"--render-shots", folder} + extra);
        // The run gets two minutes at most. A timeout or a crash gives -1, so it is not read as a
        // normal exit code.
        if (!program.waitForFinished(120000) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        return program.exitCode();
    }

private slots:
    void initTestCase()
    {
        // The user's library, with items, must come out of every render byte for byte.
        Store library;
        // One image and one text item are added so the library is not empty; at least two files
        // must exist for the comparison to mean anything.
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        library.addImage(*pngData(image), ItemKind::screenshot);
        library.addText(QStringLiteral("do usuário"), ItemKind::clipboardText);
        // The library folder is the parent of the images folder, and the snapshot covers that
        // folder's parent as well.
        const QString libraryFolder = QFileInfo(library.imagesDir()).path();
        const QMap<QString, QByteArray> before = contents(QFileInfo(libraryFolder).path());
        QVERIFY(before.size() >= 2);

        QCOMPARE(render(m_shots.path()), 0);
        QCOMPARE(contents(QFileInfo(libraryFolder).path()), before);
    }

    void picturesHaveTheirSizes_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("1 pixel per point") << 1;
        QTest::newRow("2 pixels per point") << 2;
    }
    void picturesHaveTheirSizes()
    {
        QFETCH(int, scale);
        QString folder = m_shots.path();
        QTemporaryDir scaled;
        // The 1× row reuses the first render. The 2× row renders into a nested folder that does
        // not exist yet.
        if (scale != 1) {
            folder = scaled.path() + QStringLiteral("/a/b"); // missing parents are made
            QCOMPARE(render(folder, {"--scale", QString::number(scale)}), 0);
        }
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            const QImage picture(QDir(folder).filePath(pictures[i]));
            QVERIFY2(!picture.isNull(), qPrintable(pictures[i]));
            QCOMPARE(picture.size(), pictureSizes[i] * scale);
        }
        // The temporary library and the run's own home are gone.
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void unwritableTargetStillSucceeds()
    {
        // A plain file stands where a folder is needed, so the target cannot be written. The
        // render must still exit with 0 and create nothing under it.
        QFile blocker(m_temp.path() + QStringLiteral("/arquivo"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(render(blocker.fileName() + QStringLiteral("/shots")), 0);
        QVERIFY(!QFileInfo::exists(blocker.fileName() + QStringLiteral("/shots")));
        QVERIFY(blocker.remove());
    }

    void overlayPictureShowsThePreview()
    {
        const QImage desktop = QImage(m_shots.filePath("desktop.png")).convertToFormat(QImage::Format_RGB32);
        const QImage overlay = QImage(m_shots.filePath("overlay.png")).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!desktop.isNull() && !overlay.isNull());

        // Inside the selection, away from the annotations and handles, the desktop as it is.
        for (const QPoint inside : {QPoint(1000, 300), QPoint(700, 200), QPoint(320, 640), QPoint(880, 450)})
            QCOMPARE(overlay.pixel(inside), desktop.pixel(inside));
        // Outside it, darker.
        for (const QPoint outside : {QPoint(100, 500), QPoint(1300, 100), QPoint(700, 800), QPoint(250, 400)})
            QVERIFY2(darker(overlay.pixel(outside), desktop.pixel(outside)), qPrintable(QString::number(outside.x())));

        // Eight white handles, each reaching just outside the selection's edge.
        const QRect s = Shots::previewSelection.toRect();
        // Points 2 px outside each corner and each edge midpoint of the selection must be
        // near-white. A point 8 px further up or down, away from the centre, must be dimmed.
        const QList<QPoint> handlesOutside {
            {s.left() - 2, s.top() - 2},     {s.center().x(), s.top() - 2},    {s.right() + 2, s.top() - 2},
            {s.right() + 2, s.center().y()}, {s.right() + 2, s.bottom() + 2},  {s.center().x(), s.bottom() + 2},
            {s.left() - 2, s.bottom() + 2},  {s.left() - 2, s.center().y()},
        };
        for (const QPoint p : handlesOutside) {
            const QRgb pixel = overlay.pixel(p);
            QVERIFY2(qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240, qPrintable(QString::number(p.x())));
            QVERIFY(darker(overlay.pixel(p + QPoint(0, p.y() < s.center().y() ? -8 : 8)), desktop.pixel(p)));
        }
        // The size label's dark box above the top-left corner.
        const QRgb label = overlay.pixel(s.left() + 3, s.top() - 14);
        // Every channel below 70 counts as the label's dark box.
        QVERIFY(qRed(label) < 70 && qGreen(label) < 70 && qBlue(label) < 70);

        // The toolbar below the selection, with the arrow and orange chosen.
        const std::unique_ptr<OverlayView> view = Shots::previewOverlay(DemoDesktop::make(1));
        QVERIFY(view->toolbar() && !view->toolbar()->isHidden());
        QVERIFY(view->toolbar()->geometry().top() >= s.bottom());
        QCOMPARE(view->tool(), Tool::arrow);
        QCOMPARE(view->color(), SystemColors::orange);
        // Exactly one tool button and one colour swatch may be marked, matching the arrow and
        // orange checked above.
        QStringList highlighted;
        for (const QToolButton *button : view->toolbar()->toolButtons())
            if (button->property("highlighted").toBool())
                highlighted << button->toolTip();
        QCOMPARE(highlighted.size(), 1);
        int selectedSwatches = 0;
        for (const QToolButton *button : view->toolbar()->colorButtons())
            selectedSwatches += button->property("selected").toBool();
        QCOMPARE(selectedSwatches, 1);
        const QRect bar = view->toolbar()->geometry();
        // A pixel at the bar's centre that differs from the desktop shows the toolbar was drawn
        // into the picture.
        QVERIFY(overlay.pixel(bar.center()) != desktop.pixel(bar.center()));
        QCOMPARE(view->annotations().size(), 3);
    }

    void libraryPictureShowsTheSampleLibrary()
    {
        // Read as a person would, at two pixels per point.
        QTemporaryDir sharp;
        QCOMPARE(render(sharp.path(), {"--scale", "2"}), 0);
        QProcess ocr;
        // Runs the tesseract OCR tool with Portuguese language data on the 2× picture; the test
        // needs the tool installed.
        ocr.start(QStringLiteral("tesseract"), {sharp.filePath("biblioteca.png"), "stdout", "-l", "por"});
        QVERIFY(ocr.waitForFinished(120000));
        const QString text = QString::fromUtf8(ocr.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("expira em 6 dias")), qPrintable(text));
        // The sample library must read as three screenshot items and one clipboard item.
        QCOMPARE(text.count(QStringLiteral("Screenshot")), 3);
        QCOMPARE(text.count(QStringLiteral("Clipboard")), 1);
        QVERIFY(text.indexOf(QStringLiteral("Clipboard")) < text.indexOf(QStringLiteral("Screenshot"))); // newest first
        QVERIFY(text.contains(QStringLiteral("Imagens")));
    }

    void committedPicturesMatchFreshOnes()
    {
        for (const QString &name : pictures) {
            // Pictures kept in the docs folder must exist and have the sizes of a fresh 1× render;
            // their pixels are not compared.
            const QImage committed(QStringLiteral(ZIVOZODU_DOCS_SHOTS "/") + name);
            QVERIFY2(!committed.isNull(), qPrintable(name));
            QCOMPARE(committed.size(), QImage(m_shots.filePath(name)).size());
        }
    }
};

// A QApplication is needed because the overlay widgets are built in this process.
ZIVOZODU_TEST_MAIN(ShotsTest, QApplication)
#include "tst_shots.moc"
