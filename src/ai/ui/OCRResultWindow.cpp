/*
 * Keeps at most one floating OCR result window, tracked by a QPointer that becomes null once the
 * window is destroyed. Each show closes and schedules deletion of the earlier window, then builds
 * a stay-on-top top-level window around an OCRResultView and centres it on the primary screen.
 */
#include "ai/ui/OCRResultWindow.h"

#include "ai/ui/OCRResultView.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

OCRResultWindow::~OCRResultWindow()
{
    // If the window was already destroyed, the QPointer yields null and the delete does nothing.
    delete m_current.data(); // a top-level window: nothing else would end it
}

void OCRResultWindow::show(const QString &text, std::function<void(const QString &)> onCopy)
{
    // At most one result window: the earlier one goes.
    if (QWidget *earlier = m_current) {
        earlier->close();
        // Deletion is deferred to the event loop rather than done immediately.
        earlier->deleteLater();
    }
    auto *window = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    window->setWindowTitle(QStringLiteral("Zivozodu — Resultado do OCR"));
    auto *view = new OCRResultView(text, std::move(onCopy), window);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->resize(560, 420);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->availableGeometry()));
    m_current = window;
    window->show();
    window->raise();
    window->activateWindow();
}
