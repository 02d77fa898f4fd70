#pragma once

#include <QString>

// The first `count` user-perceived characters (grapheme clusters) of `text`; all of it when
// it is shorter. An emoji with modifiers or a letter with combining marks counts as one.
QString firstCharacters(const QString &text, qsizetype count);
