#pragma once

#include <QLabel>

// A selectable, word-wrapped plain text that shows at most `foldedLines` lines, the last one
// ending in "…", while folded, and all of it when unfolded.
class FoldingLabel : public QLabel
{
    Q_OBJECT

public:
    static constexpr int foldedLines = 4;

    explicit FoldingLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_text; }
    void setFolded(bool folded);
    bool isFolded() const { return m_folded; }
    // Whether the folded form leaves part of the text out.
    bool isTruncated() const { return m_truncated; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QString m_text;
    bool m_folded = true;
    bool m_truncated = false;
    int m_laidOutWidth = -1;
};
