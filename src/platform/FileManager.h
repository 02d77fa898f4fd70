#pragma once

#include <QString>

// The desktop's file browser.
namespace FileManager {

// Shows `path` selected in the file browser (org.freedesktop.FileManager1), or, when no
// browser answers that request, opens the folder that holds it. Returns at once.
void reveal(const QString &path);

} // namespace FileManager
