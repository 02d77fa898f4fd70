/*
 * Shows recognised OCR text in an editable box with copy buttons, a target-language picker and a
 * translate action, and can show a translation panel below. Translation runs through one of two
 * paths. When a provider is active, a coroutine awaits the AI client; otherwise the local driver
 * is handed a new trigger value. Both paths end in finishWith, which records either the
 * translation and engine or an error. Every change then passes through refresh, which recomputes
 * all visibility and enabled states from m_busy, m_error, m_translated and m_engine and emits
 * stateChanged. Text edits and picker changes keep the local driver's text and target in step with
 * the widgets.
 */
#include "ai/ui/OCRResultView.h"

#include "ai/AIClient.h"
#include "ai/LocalTranslationDriver.h"
#include "ai/Provider.h"
#include "services/ui/SymbolIcons.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <QCoroTask>

namespace {

// A row title in the headline font.
QLabel *headline(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A side note in the palette's placeholder colour; used for the clipboard notice and for the
// engine name.
QLabel *secondary(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The outline of the text areas: a thin rounded frame.
void outline(QFrame *frame)
{
    // The style sheet is set on the frame itself, so the border and radius apply to that widget
    // and its children only.
    frame->setStyleSheet(QStringLiteral("border: 1px solid rgba(128, 128, 128, 0.35); border-radius: 6px;"));
}

} // namespace

OCRResultView::OCRResultView(const QString &text, std::function<void(const QString &)> onCopy, QWidget *parent)
    : QWidget(parent), m_onCopy(std::move(onCopy))
{
    // Created before buildLayout, because buildLayout's text handler and its last two lines write
    // the driver's text and target.
    m_local = new LocalTranslationDriver(this);
    // Local results are labelled with the on-device engine's name, and their errors get a failure
    // prefix; AI results pass an empty prefix.
    m_local->onResult = [this](const Outcome<QString> &result) {
        finishWith(result, QStringLiteral("Apertium"), QStringLiteral("Falha na tradução: "));
    };
    buildLayout(text);
    // With no translation, error or busy state yet, this hides the progress bar, error line and
    // translation panel, and enables translate only for non-blank text.
    refresh();
}

void OCRResultView::buildLayout(const QString &text)
{
    setMinimumSize(460, 240);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *headerIcon = new QLabel(this);
    headerIcon->setPixmap(Symbols::icon(QStringLiteral("text.viewfinder")).pixmap(16, 16));
    header->addWidget(headerIcon);
    header->addWidget(headline(QStringLiteral("Texto reconhecido"), this));
    header->addStretch();
    header->addWidget(secondary(QStringLiteral("Já copiado para a área de transferência"), this));
    column->addLayout(header);

    m_textEdit = new QPlainTextEdit(text, this);
    QFont textFont = m_textEdit->font();
    textFont.setPixelSize(13);
    m_textEdit->setFont(textFont);
    m_textEdit->setMinimumHeight(120);
    outline(m_textEdit);
    // Each edit re-syncs the local driver's input and re-checks the translate button. An edit does
    // not clear a translation already shown.
    connect(m_textEdit, &QPlainTextEdit::textChanged, this, [this] {
        m_local->text = this->text();
        refresh();
    });
    column->addWidget(m_textEdit, 1);

    auto *actions = new QHBoxLayout;
    auto *copy = new QPushButton(Symbols::icon(QStringLiteral("doc.on.doc")), QStringLiteral("Copiar"), this);
    connect(copy, &QPushButton::clicked, this, [this] { m_onCopy(this->text()); });
    actions->addWidget(copy);
    actions->addWidget(new QLabel(QStringLiteral("Traduzir para"), this));
    m_targetPicker = new QComboBox(this);
    // Items are added in TargetLanguage::all() order, with the code as item data; target() and
    // setTarget rely on index i matching all()[i].
    for (const TargetLanguage &language : TargetLanguage::all())
        m_targetPicker->addItem(language.name, language.code);
    m_targetPicker->setMaximumWidth(280);
    // A new target updates the local driver and notifies listeners without calling refresh; the
    // current translation stays until the next run.
    connect(m_targetPicker, &QComboBox::currentIndexChanged, this, [this] {
        m_local->target = target().code;
        emit stateChanged();
    });
    actions->addWidget(m_targetPicker);
    m_translateButton = new QPushButton(Symbols::icon(QStringLiteral("character.bubble")), QStringLiteral("Traduzir"), this);
    m_translateButton->setDefault(true); // the prominent action
    connect(m_translateButton, &QPushButton::clicked, this, &OCRResultView::translate);
    actions->addWidget(m_translateButton);
    actions->addStretch();
    column->addLayout(actions);

    m_progress = new QProgressBar(this);
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    m_progress->setRange(0, 0);
    m_progress->setMaximumSize(120, 8);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setWordWrap(true);
    QPalette red = m_errorLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_errorLabel->setPalette(red);
    QFont caption = m_errorLabel->font();
    // Scales the caption to 85%, e.g. 10 pt becomes 8.5 pt.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_errorLabel->setFont(caption);
    column->addWidget(m_errorLabel);

    m_translationPanel = new QWidget(this);
    auto *panel = new QVBoxLayout(m_translationPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *panelHeader = new QHBoxLayout;
    auto *panelIcon = new QLabel(m_translationPanel);
    panelIcon->setPixmap(Symbols::icon(QStringLiteral("character.bubble")).pixmap(16, 16));
    panelHeader->addWidget(panelIcon);
    panelHeader->addWidget(headline(QStringLiteral("Tradução"), m_translationPanel));
    m_engineLabel = secondary(QString(), m_translationPanel);
    panelHeader->addWidget(m_engineLabel);
    panelHeader->addStretch();
    auto *copyTranslation =
        new QPushButton(Symbols::icon(QStringLiteral("doc.on.doc")), QStringLiteral("Copiar tradução"), m_translationPanel);
    // Copies the last translation, not the edited source text.
    connect(copyTranslation, &QPushButton::clicked, this, [this] { m_onCopy(m_translated); });
    panelHeader->addWidget(copyTranslation);
    panel->addLayout(panelHeader);
    m_translationText = new QTextBrowser(m_translationPanel);
    m_translationText->setMinimumHeight(100);
    m_translationText->document()->setDocumentMargin(6);
    outline(m_translationText);
    panel->addWidget(m_translationText);
    column->addWidget(m_translationPanel, 1);

    // The edit box got its text before the textChanged connection, so the handler never ran for
    // it; the initial sync happens here.
    m_local->text = text;
    m_local->target = target().code;
}

QString OCRResultView::text() const
{
    return m_textEdit->toPlainText();
}

TargetLanguage OCRResultView::target() const
{
    // currentIndex() is -1 when nothing is selected, so qMax clamps it to the first language;
    // value() gives a default TargetLanguage if the list is empty.
    return TargetLanguage::all().value(qMax(0, m_targetPicker->currentIndex()));
}

void OCRResultView::setTarget(const TargetLanguage &language)
{
    // An unknown language gives indexOf -1, which clears the selection; target() then falls back
    // to the first language.
    m_targetPicker->setCurrentIndex(int(TargetLanguage::all().indexOf(language)));
}

void OCRResultView::translate()
{
    // Ignores a second press while a run is pending, and ignores whitespace-only text.
    if (m_busy || text().trimmed().isEmpty())
        return;
    // Only the old error is cleared; the previous translation stays visible until a new one
    // replaces it.
    m_error.reset();
    m_busy = true;
    refresh();
    if (const std::optional<Provider> provider = Provider::active()) {
        // The coroutine takes the text, language name and provider by value, plus a QPointer, so
        // the view may be destroyed while the request is pending. finishWith runs only if the view
        // still exists. The AI path gets the language name, whereas the local driver gets its
        // code.
        [](QPointer<OCRResultView> self, QString text, QString language, Provider provider) -> QCoro::Task<void> {
            Outcome<QString> result = co_await AIClient::translate(text, language, provider);
            if (self)
                self->finishWith(result, provider.shortName(), QString());
        }(this, text(), target().name, *provider);
    } else {
        // The local path is started by giving the driver a fresh trigger value (1, 2, 3…). Its
        // result comes back through the onResult set in the constructor.
        m_local->setTrigger(++m_localTrigger);
    }
}

void OCRResultView::finishWith(const Outcome<QString> &result, const QString &engine, const QString &errorPrefix)
{
    // On error, the previous translation and engine are kept and only the prefixed message is
    // stored. On success both are replaced.
    if (const auto *error = std::get_if<AIError>(&result)) {
        m_error = errorPrefix + error->message;
    } else {
        m_translated = std::get<QString>(result);
        m_engine = engine;
    }
    // Cleared on either outcome, so the translate button becomes usable again.
    m_busy = false;
    refresh();
}

void OCRResultView::refresh()
{
    m_translateButton->setEnabled(!m_busy && !text().trimmed().isEmpty());
    m_progress->setVisible(m_busy);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_translationPanel->setVisible(!m_translated.isEmpty());
    m_engineLabel->setVisible(!m_engine.isEmpty());
    // The text is set even while the label is hidden for an empty engine.
    m_engineLabel->setText(QStringLiteral("(") + m_engine + QStringLiteral(")"));
    // Resets the browser only when the text really differs, since setPlainText would discard its
    // scroll position on every unrelated refresh.
    if (m_translationText->toPlainText() != m_translated)
        m_translationText->setPlainText(m_translated);
    // Emitted on every refresh, including ones that change nothing visible.
    emit stateChanged();
}
