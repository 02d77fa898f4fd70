/*
 * Moves two indices inward past slashes and spaces and returns what lies between. For example, "
 * /api/v1/ " gives "api/v1" and "//" gives empty.
 */
#include "services/BaseURL.h"

QString trimmedBaseURL(const QString &url)
{
    qsizetype begin = 0, end = url.size();
    auto strip = [](QChar c) { return c == u'/' || c == u' '; };
    while (begin < end && strip(url[begin]))
        ++begin;
    while (end > begin && strip(url[end - 1]))
        --end;
    return url.mid(begin, end - begin);
}
