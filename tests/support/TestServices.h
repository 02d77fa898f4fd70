#pragma once

#include "app/Services.h"

#include <QString>

// The services of a test: the library in `libraryDirectory`, and global keys taken from the
// window system only when the test asks for them.
inline Services::Options testServices(const QString &libraryDirectory, bool globalKeys = false)
{
    Services::Options options;
    options.libraryDirectory = libraryDirectory;
    options.globalKeys = globalKeys;
    return options;
}
