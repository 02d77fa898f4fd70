/*
 * Lists the nine languages the picker offers and gives a Portuguese name for any language
 * identifier. portugueseName() tries an extra table of languages outside the picker first, then an
 * exact or base-code match against all(), and finally the caller's fallback or the identifier
 * itself.
 */
#include "ai/TargetLanguage.h"

#include <QHash>

const QList<TargetLanguage> &TargetLanguage::all()
{
    static const QList<TargetLanguage> languages = {
        {QStringLiteral("pt-BR"), QStringLiteral("Português (Brasil)")},
        {QStringLiteral("en"), QStringLiteral("Inglês")},
        {QStringLiteral("es"), QStringLiteral("Espanhol")},
        {QStringLiteral("fr"), QStringLiteral("Francês")},
        {QStringLiteral("de"), QStringLiteral("Alemão")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("ja"), QStringLiteral("Japonês")},
        {QStringLiteral("ko"), QStringLiteral("Coreano")},
        {QStringLiteral("zh-Hans"), QStringLiteral("Chinês (simplificado)")},
    };
    return languages;
}

QString TargetLanguage::portugueseName(const QString &code, const QString &otherwise)
{
    // Languages the detector names that the picker does not offer (CLD2 writes Hebrew "iw").
    static const QHash<QString, QString> others = {
        {"pt", "Português"}, {"zh-Hant", "Chinês (tradicional)"}, {"gl", "Galego"}, {"ca", "Catalão"},
        {"eu", "Basco"}, {"oc", "Occitano"}, {"ro", "Romeno"}, {"nl", "Holandês"}, {"af", "Africâner"},
        {"da", "Dinamarquês"}, {"sv", "Sueco"}, {"no", "Norueguês"}, {"nb", "Norueguês"}, {"nn", "Norueguês"},
        {"fi", "Finlandês"}, {"is", "Islandês"}, {"pl", "Polonês"}, {"cs", "Tcheco"}, {"sk", "Eslovaco"},
        {"sl", "Esloveno"}, {"hr", "Croata"}, {"sr", "Sérvio"}, {"bs", "Bósnio"}, {"bg", "Búlgaro"},
        {"ru", "Russo"}, {"uk", "Ucraniano"}, {"be", "Bielorrusso"}, {"el", "Grego"}, {"tr", "Turco"},
        {"hu", "Húngaro"}, {"et", "Estoniano"}, {"lv", "Letão"}, {"lt", "Lituano"}, {"ar", "Árabe"},
        {"he", "Hebraico"}, {"iw", "Hebraico"}, {"fa", "Persa"}, {"hi", "Híndi"}, {"id", "Indonésio"},
        {"ms", "Malaio"}, {"vi", "Vietnamita"}, {"th", "Tailandês"}, {"la", "Latim"}, {"eo", "Esperanto"},
        {"ga", "Irlandês"}, {"cy", "Galês"}, {"sq", "Albanês"}, {"mt", "Maltês"}, {"tl", "Tagalo"},
        {"sw", "Suaíli"},
    };
    // The extra table comes first so that "pt" gets "Português" rather than "Português (Brasil)",
    // and "zh-Hant" gets the traditional name instead of matching "zh-Hans" through their shared
    // base "zh".
    if (const auto found = others.constFind(code); found != others.cend())
        return *found;
    // The base is the part before the first "-": "en-GB" has base "en", matches the picker's "en",
    // and gives "Inglês".
    const QString base = code.section(u'-', 0, 0);
    for (const TargetLanguage &language : all())
        if (language.code == code || language.code.section(u'-', 0, 0) == base)
            return language.name;
    // A code found nowhere, with no fallback given, comes back unchanged, so the caller always
    // gets some text to show.
    return otherwise.isEmpty() ? code : otherwise;
}
