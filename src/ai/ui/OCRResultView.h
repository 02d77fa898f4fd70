#pragma once

#include "ai/AIError.h"
#include "ai/TargetLanguage.h"

#include <QWidget>

#include <functional>
#include <optional>

class LocalTranslationDriver;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextBrowser;

// The OCR result: the editable recognised text, copy, and translation into a chosen language
// by the active AI provider or, without one, by the on-device translator.
class OCRResultView : public QWidget
{
    Q_OBJECT

public:
    OCRResultView(const QString &text, std::function<void(const QString &)> onCopy, QWidget *parent = nullptr);

    QString text() const;
    QString translated() const { return m_translated; }
    TargetLanguage target() const;
    void setTarget(const TargetLanguage &language);
    bool busy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }
    QString engine() const { return m_engine; }
    int localTrigger() const { return m_localTrigger; }
    LocalTranslationDriver *localTranslator() const { return m_local; }

    // The "Traduzir" action.
    void translate();

signals:
    // Emitted whenever the state shown changes (tests wait on it).
    void stateChanged();

private:
    void buildLayout(const QString &text);
    void refresh();
    void finishWith(const Outcome<QString> &result, const QString &engine, const QString &errorPrefix);

    std::function<void(const QString &)> m_onCopy;
    QString m_translated;
    bool m_busy = false;
    std::optional<QString> m_error;
    int m_localTrigger = 0;
    QString m_engine;

    QPlainTextEdit *m_textEdit = nullptr;
    QComboBox *m_targetPicker = nullptr;
    QPushButton *m_translateButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_translationPanel = nullptr;
    QLabel *m_engineLabel = nullptr;
    QTextBrowser *m_translationText = nullptr;
    LocalTranslationDriver *m_local = nullptr;
};
