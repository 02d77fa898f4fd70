#pragma once

#include <QString>

#include <array>
#include <optional>

// The four AI back-ends and the settings the AI client needs from each. Every value is read
// from its store when asked for, never cached, so a change in the settings applies to the
// next request.
class Provider
{
public:
    enum Case { anthropic, openai, deepseek, custom };

    constexpr Provider(Case value) : m_case(value) {}

    // Exact, case-sensitive match of one of the raw values.
    static std::optional<Provider> fromRawValue(const QString &rawValue);
    // Every provider in declaration order, the order of every list that shows them.
    static const std::array<Provider, 4> &all();
    // The provider named by the `activeProvider` setting if it is configured, else none.
    static std::optional<Provider> active();

    Case value() const { return m_case; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString displayName() const;
    QString shortName() const;
    QString defaultModel() const;
    QString defaultBaseURL() const;
    // Whether requests use the Anthropic messages API (otherwise chat completions).
    bool usesMessagesAPI() const { return m_case == anthropic; }

    // The keychain account of the API key: "key." + raw value.
    QString keyAccount() const;
    // The stored API key as stored, or "" when absent or unreadable.
    QString apiKey() const;
    // The stored model if non-empty (untrimmed), else the default model.
    QString model() const;
    // The stored base URL if non-empty, else the default; then stripped of every leading and
    // trailing "/" and space.
    QString baseURL() const;
    // (custom, or a non-empty key) and a non-empty model. Lengths only: spaces count.
    bool isConfigured() const;

    friend bool operator==(Provider, Provider) = default;

private:
    Case m_case;
};
