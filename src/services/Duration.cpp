/*
 * Rounds to whole seconds first, then splits with integer division. For example, 59.5 gives "1:00"
 * and 3725 gives "1:02:05".
 */
#include "services/Duration.h"

#include <cmath>

QString formatDuration(double seconds)
{
    const long long s = std::llround(seconds); // halves away from zero
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}
