#pragma once

#include <QString>

#include <optional>

// Statistical language identification of a text.
namespace LanguageDetector {

struct Language {
    QString code;        // ISO 639-1 where one exists ("pt", "en", "es"), else the detector's code
    QString englishName; // "Portuguese"
    float confidence = 0; // share of the text in that language, 0...1
    bool reliable = false; // the detector's own verdict: enough text and a clear winner
};

// The main language of `text`, or none when the text is too short or unknown. With a
// `hint` (ISO 639-1), the detector leans toward that language and answers for short texts
// too; a text clearly in another language still gets that language.
std::optional<Language> detect(const QString &text, const QString &hint = {});

} // namespace LanguageDetector
