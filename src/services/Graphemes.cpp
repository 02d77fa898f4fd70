/*
 * Steps the grapheme finder forward up to `count` boundaries, and its position is the cut. Too few
 * graphemes returns the whole text, and a count of 0 returns empty.
 */
#include "services/Graphemes.h"

#include <QTextBoundaryFinder>

QString firstCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    return seen < count ? text : text.left(finder.position());
}
