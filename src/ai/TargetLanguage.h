#pragma once

#include <QList>
#include <QString>

// A language the OCR window can translate into: its identifier and its Portuguese name.
struct TargetLanguage {
    QString code;
    QString name;

    QString id() const { return code; }
    friend bool operator==(const TargetLanguage &, const TargetLanguage &) = default;

    // The picker's languages, in order; the first is the initial choice.
    static const QList<TargetLanguage> &all();
    // The Portuguese name of a language identifier ("pt", "pt-BR", "zh-Hans", "fr", "gl"); for
    // a language without one, `otherwise` when given (the detector's English name), else the
    // identifier itself.
    static QString portugueseName(const QString &code, const QString &otherwise = {});
};
