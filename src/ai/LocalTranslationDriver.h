#pragma once

#include "ai/AIError.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Drives the on-device translation (LocalTranslator, the Apertium pairs) for the OCR window:
// every change of `trigger` runs a translation of `text` into `target`, the source always
// detected from the text. The same trigger twice runs nothing; a new trigger with the same
// target runs again.
class LocalTranslationDriver : public QObject
{
    Q_OBJECT

public:
    explicit LocalTranslationDriver(QObject *parent = nullptr);

    QString text;
    QString target;
    std::function<void(const Outcome<QString> &)> onResult;

    void setTrigger(int trigger);
    int trigger() const { return m_trigger; }
    // The target of the translation last started, none before the first.
    const std::optional<QString> &configuredTarget() const { return m_configuredTarget; }
    // How many translations were started.
    int runs() const { return m_runs; }

private:
    void run();

    int m_trigger = 0;
    std::optional<QString> m_configuredTarget;
    int m_runs = 0;
};
