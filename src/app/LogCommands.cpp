// The About panel and the "Diagnóstico" log commands.
#include "app/AppDelegate.h"

#include "platform/FileManager.h"
#include "services/Pasteboard.h"
#include "services/Toast.h"
#include "services/Trace.h"

#include <QApplication>
#include <QMessageBox>

void AppDelegate::showAbout()
{
    if (!m_about) {
        auto *about = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Sobre o Zivozodu"),
                                      QStringLiteral("<b>Zivozodu</b><br>Versão 1.0"), QMessageBox::Close);
        about->setIconPixmap(QGuiApplication::windowIcon().pixmap(64, 64));
        about->setInformativeText(
            QStringLiteral("<div style=\"font-size:11pt\" align=\"center\">Captura de tela com anotações, OCR e "
                           "descrição de imagens com IA, histórico de screenshots e área de transferência.</div>"));
        about->setWindowModality(Qt::NonModal);
        about->setAttribute(Qt::WA_DeleteOnClose, false);
        m_about = about;
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void AppDelegate::revealLog()
{
    FileManager::reveal(Trace::fileURL());
}

void AppDelegate::copyLog()
{
    lastChangeCount = Pasteboard::writeText(Trace::tail(200));
    Toast::show(QStringLiteral("Log copiado — cole no chat"), QStringLiteral("doc.on.doc"));
}
