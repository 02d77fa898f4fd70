/*
 * Maps each Provider case to a fixed row of names, default model and default base URL, and reads
 * the provider's own settings from Preferences and its key from the Keychain on every call.
 * active() chains the stored setting through fromRawValue() and isConfigured(), so a provider is
 * active only while its key and model are both usable.
 */
#include "ai/Provider.h"

#include "ai/Keychain.h"
#include "services/BaseURL.h"
#include "services/Preferences.h"

namespace {

// The fields are filled in this order by each initializer below; the custom row's empty default
// model means it counts as configured only once a model has been stored for it.
struct Row {
    const char *rawValue, *displayName, *shortName, *defaultModel, *defaultBaseURL;
};

// Indexed by Provider::Case.
constexpr Row rows[] = {
    {"anthropic", "Anthropic (Claude)", "Claude", "claude-sonnet-5-5", "https://api.anthropic.com"},
    {"openai", "OpenAI", "OpenAI", "gpt-4o-mini", "https://api.openai.com/v1"},
    {"deepseek", "DeepSeek", "DeepSeek", "deepseek-chat", "https://api.deepseek.com"},
    {"custom", "Personalizado (compatível com OpenAI)", "Personalizado", "", "http://localhost:11434/v1"},
};

// The enum value is the array index, so a new Case needs its row at the same position, in the same
// order as the enum.
const Row &row(Provider::Case value)
{
    return rows[value];
}

} // namespace

std::optional<Provider> Provider::fromRawValue(const QString &rawValue)
{
    // A linear scan over the four providers; anything that matches none of the raw values gives
    // none.
    for (Provider provider : all())
        if (provider.rawValue() == rawValue)
            return provider;
    return std::nullopt;
}

const std::array<Provider, 4> &Provider::all()
{
    static const std::array<Provider, 4> providers = {anthropic, openai, deepseek, custom};
    return providers;
}

std::optional<Provider> Provider::active()
{
    const std::optional<QString> stored = Preferences::string(Preferences::Keys::activeProvider);
    if (!stored)
        return std::nullopt;
    const std::optional<Provider> provider = fromRawValue(*stored);
    // A stored value naming a provider that is not configured, such as openai with no key, gives
    // none rather than falling back to another provider.
    if (provider && provider->isConfigured())
        return provider;
    return std::nullopt;
}

QString Provider::rawValue() const { return QString::fromLatin1(row(m_case).rawValue); }
QString Provider::displayName() const { return QString::fromUtf8(row(m_case).displayName); }
QString Provider::shortName() const { return QString::fromUtf8(row(m_case).shortName); }
QString Provider::defaultModel() const { return QString::fromUtf8(row(m_case).defaultModel); }
QString Provider::defaultBaseURL() const { return QString::fromUtf8(row(m_case).defaultBaseURL); }
QString Provider::keyAccount() const { return QStringLiteral("key.") + rawValue(); }

QString Provider::apiKey() const
{
    return Keychain::get(keyAccount()).value_or(QString());
}

QString Provider::model() const
{
    const QString stored = Preferences::string(Preferences::modelKey(rawValue())).value_or(QString());
    return stored.isEmpty() ? defaultModel() : stored;
}

QString Provider::baseURL() const
{
    const QString stored = Preferences::string(Preferences::baseKey(rawValue())).value_or(QString());
    // An empty stored value counts as absent, so clearing the field restores the default URL.
    return trimmedBaseURL(stored.isEmpty() ? defaultBaseURL() : stored);
}

bool Provider::isConfigured() const
{
    // custom needs no key, since a local server may not ask for one, but like the others it still
    // needs a model.
    return (m_case == custom || !apiKey().isEmpty()) && !model().isEmpty();
}
