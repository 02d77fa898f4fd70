#pragma once

#include "ai/KeychainWriter.h"

#include <QGroupBox>
#include <QPointer>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ShareConfigChanges;

// The settings window's section "Compartilhar por link público": the server, the API key
// (kept in the keychain), the default link lifetime, a connection test and the button to the
// server's sign-up page or dashboard. Every field is stored as it changes.
class ShareSection : public QGroupBox
{
    Q_OBJECT

public:
    explicit ShareSection(ShareConfigChanges &changes, QWidget *parent = nullptr);

    QLineEdit *serverField() const { return m_server; }
    QLineEdit *keyField() const { return m_key; }
    QComboBox *expiryPicker() const { return m_expiry; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *accountButton() const { return m_account; }
    // The last test's result, the notice of a received key, or the failure to store the key;
    // none before any.
    std::optional<QString> status() const { return m_status; }
    bool isTesting() const { return m_testing; }

    // "<server>/cadastro" without a key, "<server>/painel" with one; none when that is no URL.
    std::optional<QUrl> accountPage() const;

signals:
    // A connection test ended (its result is in status()).
    void tested();
    // The key shown was read from the keychain.
    void keyLoaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadKey();
    void storeKey(const QString &typed);
    void test();
    void keyReceived();
    void setStatus(const QString &status);
    void updateButtons();

    QLineEdit *m_server;
    QLineEdit *m_key;
    QComboBox *m_expiry;
    QPushButton *m_test;
    QPushButton *m_account;
    QLabel *m_statusLabel;
    std::optional<QString> m_status;
    bool m_testing = false;
    quint64 m_keyEdits = 0; // the user's edits of the key field so far
    KeychainWriter m_keychain;
};
