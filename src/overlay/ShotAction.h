#pragma once

#include <QString>

#include <array>

// The five ways a capture can finish, carried out by the capture flow.
enum class ShotAction { copy, save, ocr, describe, share };

inline constexpr std::array<ShotAction, 5> allShotActions = {
    ShotAction::copy, ShotAction::save, ShotAction::ocr, ShotAction::describe, ShotAction::share};

// The case name as it appears in the trace log ("copy", "ocr", ...).
QString shotActionName(ShotAction action);

// Whether the finished image carries the annotations: text recognition and description
// work on the clean capture.
bool includesAnnotations(ShotAction action);
