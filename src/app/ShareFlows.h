#pragma once

#include "library/Item.h"

#include <QCoroTask>
#include <QObject>

// Publishing a library image by public link and revoking the link. Not part of this build
// yet: each flow says so in the trace log and does nothing else.
class ShareFlows : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QCoro::Task<> share(Item item);
    QCoro::Task<> revoke(Item item);
};
