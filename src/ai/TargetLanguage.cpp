#include "ai/TargetLanguage.h"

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

QString TargetLanguage::portugueseName(const QString &code)
{
    if (code == QLatin1String("pt"))
        return QStringLiteral("Português");
    const QString base = code.section(u'-', 0, 0);
    for (const TargetLanguage &language : all())
        if (language.code == code || language.code.section(u'-', 0, 0) == base)
            return language.name;
    return code;
}
