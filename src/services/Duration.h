#pragma once

#include <QString>

// A recording's length as shown in the library, the tray and the toasts: "m:ss" below an
// hour, "h:mm:ss" from an hour on; seconds rounded, halves away from zero.
QString formatDuration(double seconds);
