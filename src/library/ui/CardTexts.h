#pragma once

#include "library/Item.h"

#include <QString>

#include <optional>

// The texts the library window shows around an item, in the user's locale.
namespace CardTexts {

// The time of day in the locale's short time style ("14:05").
QString timeOfDay(Timestamp date);
// The date in an abbreviated style and the time in the short style ("7 de mar. de 2025 14:05").
QString dateAndTime(Timestamp date);

// "Screenshot · 14:05" or "Clipboard · 14:05".
QString imageCaption(const Item &item);
// "Gravação · <date and time>".
QString videoCaption(const Item &item);
// "OCR", "IA · <source>" or "Clipboard".
QString textLabel(const Item &item);
// label + " · " + date and time.
QString textCaption(const Item &item);

// The link as shown in the share row: every "https://" removed.
QString shownLink(const QString &url);

// Whether "Abrir no navegador" may open the link: an http or https address only.
bool isOpenableLink(const QString &url);

} // namespace CardTexts
