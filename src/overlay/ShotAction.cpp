/*
 * Gives each capture action its trace-log name and tells whether its finished image includes the
 * drawn annotations.
 */
#include "overlay/ShotAction.h"

QString shotActionName(ShotAction action)
{
    switch (action) {
    case ShotAction::copy: return QStringLiteral("copy");
    case ShotAction::save: return QStringLiteral("save");
    case ShotAction::ocr: return QStringLiteral("ocr");
    case ShotAction::describe: return QStringLiteral("describe");
    case ShotAction::share: return QStringLiteral("share");
    }
    return {};
}

bool includesAnnotations(ShotAction action)
{
    // Copy, save and share keep the annotations.
    return action != ShotAction::ocr && action != ShotAction::describe;
}
