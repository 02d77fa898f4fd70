#include "app/ShareFlows.h"

#include "services/Trace.h"

QCoro::Task<> ShareFlows::share(Item)
{
    TRACE(QStringLiteral("compartilhar: ainda não disponível"));
    co_return;
}

QCoro::Task<> ShareFlows::revoke(Item)
{
    TRACE(QStringLiteral("revogar link: ainda não disponível"));
    co_return;
}
