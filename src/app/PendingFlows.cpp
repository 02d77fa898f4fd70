// Flows on library items whose own parts are not built yet. Each says so in the log and
// does nothing else; the file that builds a flow replaces its entry here.
#include "app/AppDelegate.h"

#include "services/Trace.h"

QCoro::Task<> AppDelegate::share(Item)
{
    TRACE(QStringLiteral("compartilhar: ainda não disponível"));
    co_return;
}

// The settings window is not part of this build yet.
void AppDelegate::showSettings()
{
    TRACE(QStringLiteral("ajustes: ainda não disponíveis"));
}

QCoro::Task<> AppDelegate::revoke(Item)
{
    TRACE(QStringLiteral("revogar link: ainda não disponível"));
    co_return;
}
