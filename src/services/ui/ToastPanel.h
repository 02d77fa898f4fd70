#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

class QLabel;

// The toast's window: a rounded translucent panel holding a symbol and up to two lines of
// text. It never takes focus and never activates the program.
class ToastPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxTextWidth = 320;
    static constexpr int maxLines = 2;
    static constexpr int cornerRadius = 12;
    static constexpr int iconSize = 16;

    ToastPanel(const QString &text, const QString &symbol);

    QString shownText() const;
    bool hasIcon() const;

    // `text` wrapped at `width` into at most `lines` lines, the last one cut with an ellipsis
    // when the text goes on.
    static QStringList layoutLines(const QString &text, const QFont &font, int width, int lines);
    static QFont labelFont();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_icon;
    QLabel *m_label;
};
