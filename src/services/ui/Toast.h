#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class ToastPanel;

// The short confirmation or error shown at the top centre of the primary screen for about
// two and a half seconds, with a symbol. One toast at a time: a new one replaces the current
// one at once. One per program, made by the composition root. GUI thread only.
class Toast : public QObject
{
    Q_OBJECT

public:
    // Timings, in milliseconds.
    static constexpr int fadeInDuration = 150;
    static constexpr int fadeOutDelay = 2200; // from show to the start of the fade-out
    static constexpr int fadeOutDuration = 300;
    static constexpr int topMargin = 24;      // below the top of the screen's available area

    explicit Toast(QObject *parent = nullptr);
    ~Toast() override;

    // Shows `text`, as plain text, with the icon of `symbol` (a system symbol name, see
    // Symbols::iconName; an unknown name leaves the icon area empty). Returns at once.
    void show(const QString &text, const QString &symbol);

    // Removes the current toast at once, without fading, so that it stays out of a screen grab.
    void hide();

    // The panel of the toast shown or last shown, until hide(); for inspection.
    QWidget *panel() const;

signals:
    // Every toast as it appears, for whoever follows what the user was told.
    void shown(const QString &text, const QString &symbol);

private:
    QPointer<ToastPanel> m_current;
};
