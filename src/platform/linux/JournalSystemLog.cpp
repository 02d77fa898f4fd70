/*
 * Sends trace lines to the systemd journal when built with journal support, with subsystem and
 * category as separate fields. It falls back to syslog when journal support is absent or
 * sd_journal_send fails.
 */
#include "platform/SystemLog.h"

#include <syslog.h>

#include <mutex>
#include <string>

#ifdef ZIVOZODU_HAVE_JOURNAL
#include <systemd/sd-journal.h>
#endif

namespace platform {

namespace {
constexpr const char *kSubsystem = "com.ridoziz.zivozodu";
constexpr const char *kCategory = "trace";

void writeSyslog(std::string_view fileLabel, long line, std::string_view message)
{
    static std::once_flag opened;
    // openlog runs once per process even with concurrent callers; LOG_NDELAY opens the connection
    // at once.
    std::call_once(opened, [] { openlog("zivozodu", LOG_PID | LOG_NDELAY, LOG_USER); });
    // The %.*s precision bounds each string_view, which need not end in a NUL.
    syslog(LOG_INFO, "%.*s:%ld %.*s", int(fileLabel.size()), fileLabel.data(), line,
           int(message.size()), message.data());
}
} // namespace

void writeSystemLog(std::string_view fileLabel, long line, std::string_view message)
{
#ifdef ZIVOZODU_HAVE_JOURNAL
    // The journal keeps the subsystem and category as fields of their own.
    const std::string text = std::string(fileLabel) + ':' + std::to_string(line) + ' ' + std::string(message);
    const int rc = sd_journal_send("MESSAGE=%s", text.c_str(), "PRIORITY=%d", LOG_INFO,
                                   "SYSLOG_IDENTIFIER=zivozodu", "ZIVOZODU_SUBSYSTEM=%s", kSubsystem,
                                   "ZIVOZODU_CATEGORY=%s", kCategory, nullptr);
    if (rc >= 0)
        return;
#else
    (void)kSubsystem;
    (void)kCategory;
#endif
    writeSyslog(fileLabel, line, message);
}

} // namespace platform
