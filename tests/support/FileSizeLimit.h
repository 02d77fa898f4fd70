#pragma once

#include <csignal>
#include <sys/resource.h>

#include <QtGlobal>

// Files this process writes cannot grow beyond `bytes` while it lives: writes past the limit
// fail as on a full disk, instead of raising SIGXFSZ.
struct FileSizeLimit {
    rlimit previous {};
    explicit FileSizeLimit(qint64 bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
};
