#pragma once

#include "ai/KeychainWriter.h"
#include "ai/Provider.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QLineEdit;

// One AI provider in the settings: its API key (kept in the keychain), model and base URL,
// each stored as it changes. The header says "  ✓ ativo" while the provider is the active one.
class ProviderSection : public QGroupBox
{
    Q_OBJECT

public:
    explicit ProviderSection(Provider provider, QWidget *parent = nullptr);

    Provider provider() const { return m_provider; }
    void setActive(bool active);
    bool isActive() const { return m_active; }

    QLineEdit *keyField() const { return m_key; }
    QLineEdit *modelField() const { return m_model; }
    QLineEdit *baseField() const { return m_base; }
    // The red line under the fields: shown while the latest key could not be stored.
    QLabel *failureLine() const { return m_failure; }

signals:
    // A non-empty key was stored.
    void keySaved();
    // The key shown was read from the keychain.
    void keyLoaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void save();

    Provider m_provider;
    bool m_active = false;
    QLineEdit *m_key;
    QLineEdit *m_model;
    QLineEdit *m_base;
    QLabel *m_failure;
    quint64 m_keyEdits = 0; // the user's edits of the key field so far
    KeychainWriter m_keychain;
};

// The choice of the provider that "Descrever com IA" and translation use, stored in
// "activeProvider": "" is the on-device describer.
class ActiveProviderSection : public QGroupBox
{
    Q_OBJECT

public:
    explicit ActiveProviderSection(QWidget *parent = nullptr);

    QComboBox *picker() const { return m_picker; }
    // Shows the stored choice again (after a key made a provider active).
    void refresh();

signals:
    // The user chose another provider (already stored).
    void chosen();

private:
    QComboBox *m_picker;
};
