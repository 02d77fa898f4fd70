// LanguageDetector on CLD2.
#include "ai/LanguageDetector.h"

#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

// Declared in CLD2's internal lang_script.h, exported by the library.
namespace CLD2 {
// These turn the detected enum into a display name and a code, and turn a hint code back into the
// enum.
const char *LanguageName(Language lang);
const char *LanguageCode(Language lang);
Language GetLanguageFromName(const char *src);
} // namespace CLD2

namespace LanguageDetector {

std::optional<Language> detect(const QString &text, const QString &hint)
{
    const QByteArray utf8 = text.toUtf8();
    // Whitespace-only input returns none without calling the detector.
    if (utf8.trimmed().isEmpty())
        return std::nullopt;
    const QByteArray hintCode = hint.toLatin1();
    // Without a hint, the language hint stays unknown and no best-effort flag is passed, so short
    // or unclear texts may come back unknown.
    const CLD2::CLDHints hints {nullptr, nullptr, CLD2::UNKNOWN_ENCODING,
                                hint.isEmpty() ? CLD2::UNKNOWN_LANGUAGE : CLD2::GetLanguageFromName(hintCode.constData())};
    CLD2::Language top3[3];
    int percent3[3];
    double scores3[3];
    int textBytes = 0;
    bool reliable = false;
    const CLD2::Language language = CLD2::ExtDetectLanguageSummary(
        utf8.constData(), int(utf8.size()), true, &hints, hint.isEmpty() ? 0 : CLD2::kCLDFlagBestEffort, top3,
        percent3, scores3, nullptr, &textBytes, &reliable);
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE)
        return std::nullopt;
    const QString name = QString::fromLatin1(CLD2::LanguageName(language)).toLower();
    Language found;
    found.code = QString::fromLatin1(CLD2::LanguageCode(language));
    // Capitalises the lowercased name, e.g. a name given as "PORTUGUESE" becomes "Portuguese".
    found.englishName = name.left(1).toUpper() + name.mid(1);
    // The percentage counts only when the top-ranked language is the returned one; otherwise
    // confidence is 0. E.g. 87 gives 0.87.
    found.confidence = float(top3[0] == language ? percent3[0] : 0) / 100.0f;
    found.reliable = reliable;
    return found;
}

} // namespace LanguageDetector
