// LanguageDetector on CLD2.
#include "ai/LanguageDetector.h"

#include <cld2/public/compact_lang_det.h>

// Declared in CLD2's internal lang_script.h, exported by the library.
namespace CLD2 {
const char *LanguageName(Language lang);
const char *LanguageCode(Language lang);
} // namespace CLD2

namespace LanguageDetector {

std::optional<Language> detect(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.trimmed().isEmpty())
        return std::nullopt;
    CLD2::Language top3[3];
    int percent3[3];
    int textBytes = 0;
    bool reliable = false;
    const CLD2::Language language = CLD2::DetectLanguageSummary(utf8.constData(), int(utf8.size()), true, top3,
                                                                percent3, &textBytes, &reliable);
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE)
        return std::nullopt;
    const QString name = QString::fromLatin1(CLD2::LanguageName(language)).toLower();
    Language found;
    found.code = QString::fromLatin1(CLD2::LanguageCode(language));
    found.englishName = name.left(1).toUpper() + name.mid(1);
    found.confidence = float(top3[0] == language ? percent3[0] : 0) / 100.0f;
    found.reliable = reliable;
    return found;
}

} // namespace LanguageDetector
