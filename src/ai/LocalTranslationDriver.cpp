/*
 * Starts an on-device translation on each new trigger value and reports it through onResult,
 * skipped if this object was destroyed.
 */
#include "ai/LocalTranslationDriver.h"

#include "ai/LocalTranslator.h"

#include <QPointer>

#include <QCoroTask>

LocalTranslationDriver::LocalTranslationDriver(QObject *parent) : QObject(parent) {}

void LocalTranslationDriver::setTrigger(int trigger)
{
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    // run() reads this snapshot; text and target are copied when it starts, so later edits wait
    // for the next trigger.
    m_configuredTarget = target;
    run();
}

void LocalTranslationDriver::run()
{
    ++m_runs;
    [](QPointer<LocalTranslationDriver> self, QString text, QString target) -> QCoro::Task<void> {
        Outcome<QString> result = co_await LocalTranslator::translate(text, target);
        if (self && self->onResult)
            self->onResult(result);
    }(this, text, *m_configuredTarget);
}
