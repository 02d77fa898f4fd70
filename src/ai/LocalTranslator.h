#pragma once

#include "ai/AIError.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The on-device translator: Apertium language pairs installed on the system, used directly or
// through Spanish where no direct pair exists, with the source language detected from the
// text. Errors carry a Portuguese description naming what failed.
namespace LocalTranslator {

inline constexpr int stepTimeoutMs = 30'000;

// The Apertium modes installed on the system ("pt-es", "eng-spa", ...).
QStringList installedModes();

// The chain of modes from a detected source language (ISO 639-1, "pt") to a target
// identifier ("pt-BR", "en", "zh-Hans"); an empty chain when source and target are the same
// language; none when no installed pair reaches the target.
std::optional<QStringList> route(const QString &source, const QString &target, const QStringList &modes);

// The language (ISO 639-1) to translate `text` from into `target` with `modes`. A sure
// verdict of the detector stands when a pair starts from it; otherwise the detector is asked
// again leaning toward each language a pair starts from, Portuguese first, and the first it
// then confirms is taken. None fits: an error naming the languages.
Outcome<QString> sourceLanguage(const QString &text, const QString &target, const QStringList &modes);

// Translates `text` into `target`, away from the GUI thread.
QCoro::Task<Outcome<QString>> translate(QString text, QString target);

} // namespace LocalTranslator
