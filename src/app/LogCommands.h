#pragma once

class ClipboardHistory;
class Toast;

// The "Diagnóstico" commands: the trace log shown in the file manager, or its last 200 lines
// on the clipboard.
class LogCommands
{
public:
    LogCommands(ClipboardHistory &clipboard, Toast &toast);

    void revealLog();
    void copyLog();

private:
    ClipboardHistory &m_clipboard;
    Toast &m_toast;
};
