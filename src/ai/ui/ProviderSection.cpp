/*
 * Settings group boxes for AI providers. ProviderSection keeps the API key through a
 * KeychainWriter, and the model and base URL directly in Preferences; each is stored as it
 * changes. The key is read asynchronously each time the section is shown. An edit counter makes a
 * late read yield to whatever the user typed meanwhile. ActiveProviderSection stores the chosen
 * provider and signals the choice.
 */
#include "ai/ui/ProviderSection.h"

#include "services/Preferences.h"
#include "services/ui/Caption.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <QCoroFuture>
#include <QCoroTask>

namespace {

// Help text for each provider; the final return covers a value no case handles.
QString caption(Provider provider)
{
    switch (provider.value()) {
    case Provider::anthropic:
        return QStringLiteral("Suporta imagens.");
    case Provider::openai:
        return QStringLiteral("Suporta imagens (use um modelo com visão, ex.: gpt-4o).");
    case Provider::deepseek:
        return QStringLiteral("Atenção: os modelos da API oficial do DeepSeek podem não aceitar imagens. Se der "
                              "erro, use outro provedor ou um modelo com visão.");
    case Provider::custom:
        return QStringLiteral("Ollama (") + provider.defaultBaseURL()
               + QStringLiteral("), OpenRouter, Groq, Gemini (…/v1beta/openai) etc. A chave é opcional.");
    }
    return {};
}

// A field bound to a stored string: written on every edit, as typed.
QLineEdit *storedField(const Preferences::Key &key, const QString &placeholder)
{
    // Starts from the stored value or empty; the placeholder shows the default when nothing is
    // stored.
    auto *field = new QLineEdit(Preferences::string(key).value_or(QString()));
    field->setPlaceholderText(placeholder);
    // textEdited fires only for user edits, not for setText, so loading a value never writes it
    // back.
    QObject::connect(field, &QLineEdit::textEdited, field, [&key](const QString &text) { Preferences::set(key, text); });
    return field;
}

} // namespace

ProviderSection::ProviderSection(Provider provider, QWidget *parent)
    : QGroupBox(provider.displayName(), parent)
    , m_provider(provider)
    , m_key(new QLineEdit)
    , m_model(storedField(Preferences::modelKey(provider.rawValue()),
                          provider == Provider::custom ? QStringLiteral("ex.: llava, gpt-4o…") : provider.defaultModel()))
    , m_base(storedField(Preferences::baseKey(provider.rawValue()), provider.defaultBaseURL()))
    , m_failure(Caption::label())
    , m_keychain(provider.keyAccount())
{
    const QString keyLabel = provider == Provider::custom ? QStringLiteral("API key (opcional)") : QStringLiteral("API key");
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setAccessibleName(keyLabel);
    // Every keystroke counts as an edit and triggers a keychain write.
    connect(m_key, &QLineEdit::textEdited, this, [this] {
        ++m_keyEdits;
        save();
    });
    connect(m_key, &QLineEdit::returnPressed, this, &ProviderSection::save);

    m_failure->hide();
    // The field keeps what was typed either way; a later edit tries again.
    connect(&m_keychain, &KeychainWriter::written, this, [this](bool stored, const QString &value) {
        m_failure->setVisible(!stored);
        if (!stored)
            Caption::setColored(m_failure, KeychainWriter::failureMessage());
        else if (!value.isEmpty())
            emit keySaved();
    });

    auto *form = new QFormLayout(this);
    form->addRow(keyLabel, m_key);
    form->addRow(QStringLiteral("Modelo"), m_model);
    form->addRow(QStringLiteral("URL base"), m_base);
    form->addRow(m_failure);
    form->addRow(Caption::label(caption(provider)));
}

void ProviderSection::setActive(bool active)
{
    m_active = active;
    // Only the title changes; nothing about the key or fields depends on being active.
    setTitle(m_provider.displayName() + (active ? QStringLiteral("  ✓ ativo") : QString()));
}

void ProviderSection::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    // Read again each time the section is shown; what the user typed meanwhile stays.
    [](QPointer<ProviderSection> self, QFuture<std::optional<QString>> reading, quint64 edits) -> QCoro::Task<> {
        const std::optional<QString> key = co_await reading;
        if (!self)
            co_return;
        if (self->m_keyEdits == edits)
            self->m_key->setText(key.value_or(QString()));
        emit self->keyLoaded();
    }(this, m_keychain.read(), m_keyEdits);
}

// Stored trimmed of white space and line breaks; an empty key deletes the stored one. Only a
// key the keychain took counts as saved.
void ProviderSection::save()
{
    m_keychain.write(m_key->text().trimmed());
}

ActiveProviderSection::ActiveProviderSection(QWidget *parent)
    : QGroupBox(QStringLiteral("Provedor de IA"), parent)
    , m_picker(new QComboBox)
{
    // The first item carries empty data, the value stored for the on-device choice.
    m_picker->addItem(QStringLiteral("Nativo (Tesseract, offline)"), QString());
    for (Provider provider : Provider::all())
        m_picker->addItem(provider.displayName(), provider.rawValue());
    refresh();
    // activated fires only on a user choice, not on refresh's setCurrentIndex, so refresh neither
    // stores nor emits chosen.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        Preferences::set(Preferences::Keys::activeProvider, m_picker->itemData(index).toString());
        emit chosen();
    });

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Provedor ativo"), m_picker);
    form->addRow(Caption::label(QStringLiteral("“Descrever com IA” usa o provedor ativo. Sem provedor (ou sem chave "
                                               "configurada), usa o modo nativo. O OCR de texto sempre roda "
                                               "localmente com o Tesseract.")));
}

void ActiveProviderSection::refresh()
{
    const QString stored = Preferences::string(Preferences::Keys::activeProvider).value_or(QString());
    // A stored value the program does not know shows as no choice.
    m_picker->setCurrentIndex(m_picker->findData(stored));
}
