/*
 * Starts an on-device translation on each new trigger, tracking the target and generation in the
 * configuration; results reach onResult.
 */
#include "ai/AppleTranslator.h"

#include "ai/LocalTranslator.h"

#include <QPointer>

#include <QCoroTask>

AppleTranslator::AppleTranslator(QObject *parent) : QObject(parent) {}

void AppleTranslator::setTrigger(int trigger)
{
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    // A new target restarts at generation 0, while the same target again bumps it, so "en" set on
    // two triggers gives generation 1.
    if (!m_config || m_config->target != target)
        m_config = Configuration{target, 0};
    else
        ++m_config->generation;
    run();
}

void AppleTranslator::run()
{
    ++m_runs;
    [](QPointer<AppleTranslator> self, QString text, QString target) -> QCoro::Task<void> {
        Outcome<QString> result = co_await LocalTranslator::translate(text, target);
        if (self && self->onResult)
            self->onResult(result);
    }(this, text, m_config->target);
}
