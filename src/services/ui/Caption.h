#pragma once

#include <QColor>
#include <QString>

class QLabel;

// The settings' small print: help lines in the caption font and the secondary colour, and the
// red lines that report a failure. Always plain text: some lines carry outside messages.
namespace Caption {

inline const QColor failureColor{255, 59, 48};
inline const QColor successColor{52, 199, 89};

QLabel *label(const QString &text = {});
// Shows `text` in `color` (the failure red unless told otherwise).
void setColored(QLabel *label, const QString &text, const QColor &color = failureColor);

} // namespace Caption
