/*
 * Runs two diagnostic commands: revealLog shows the trace file in the file manager, and copyLog
 * puts the trace's last 200 lines on the clipboard and confirms with a toast.
 */
#include "app/LogCommands.h"

#include "app/ClipboardHistory.h"
#include "platform/FileManager.h"
#include "services/Trace.h"
#include "services/ui/Toast.h"

LogCommands::LogCommands(ClipboardHistory &clipboard, Toast &toast)
    : m_clipboard(clipboard)
    , m_toast(toast)
{
}

void LogCommands::revealLog()
{
    FileManager::reveal(Trace::filePath());
}

void LogCommands::copyLog()
{
    m_clipboard.copyText(Trace::tail(200));
    m_toast.show(QStringLiteral("Log copiado — cole no chat"), QStringLiteral("doc.on.doc"));
}
