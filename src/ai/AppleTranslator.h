#pragma once

#include "ai/AIError.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Drives the on-device translation for the OCR window: every change of `trigger` runs a
// translation of `text` into `target`. A new target installs a new configuration; the same
// target invalidates the current one so that it runs again.
class AppleTranslator : public QObject
{
    Q_OBJECT

public:
    // A translation set-up: the source is always detected from the text.
    struct Configuration {
        QString target;
        int generation = 0; // moves on every invalidation
        friend bool operator==(const Configuration &, const Configuration &) = default;
    };

    explicit AppleTranslator(QObject *parent = nullptr);

    QString text;
    QString target;
    std::function<void(const Outcome<QString> &)> onResult;

    void setTrigger(int trigger);
    int trigger() const { return m_trigger; }
    const std::optional<Configuration> &config() const { return m_config; }
    // How many translations were started (each set or invalidation runs one).
    int runs() const { return m_runs; }

private:
    void run();

    int m_trigger = 0;
    std::optional<Configuration> m_config;
    int m_runs = 0;
};
