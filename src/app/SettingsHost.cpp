#include "app/SettingsHost.h"

#include "services/Trace.h"

#include <QGuiApplication>

SettingsHost::~SettingsHost()
{
    delete m_about.data(); // a top-level window: nothing else would end it
}

// The settings window is not part of this build yet.
void SettingsHost::showSettings()
{
    TRACE(QStringLiteral("ajustes: ainda não disponíveis"));
}

void SettingsHost::showAbout()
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
