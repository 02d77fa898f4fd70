// The six global shortcuts, registered at start-up and again whenever they change.
#include "app/AppDelegate.h"

#include "services/HotKeys.h"
#include "services/Toast.h"
#include "settings/Shortcut.h"

// Registers every shortcut now, then again on each shortcutsChanged signal; after each
// re-registration the menu is rebuilt so the keys it shows match the ones just registered.
void AppDelegate::setupHotKeys()
{
    applyShortcuts();
    connect(&ShortcutNotifier::instance(), &ShortcutNotifier::shortcutsChanged, this, [this] {
        applyShortcuts();
        rebuildMenu();
    });
}

void AppDelegate::applyShortcuts()
{
    // Each action is registered on its own, so a key already taken elsewhere only shows a warning
    // toast naming that shortcut and its title, and the loop goes on to the rest.
    for (ShortcutAction action : allShortcutActions) {
        const Shortcut shortcut = Shortcuts::shortcut(action);
        // The callback holds the delegate through a QPointer, so a hot key pressed after the
        // delegate is destroyed does nothing.
        QPointer<AppDelegate> self(this);
        const bool registered = HotKeys::registerKey(Shortcuts::hotKeyId(action), quint32(shortcut.keyCode),
                                                     quint32(shortcut.modifiers), [self, action] {
                                                         if (self)
                                                             self->runShortcutAction(action);
                                                     });
        if (!registered)
            Toast::show(QStringLiteral("Atalho %1 (%2) já está em uso por outro app")
                            .arg(shortcut.display(), Shortcuts::title(action)),
                        QStringLiteral("exclamationmark.triangle.fill"));
    }
}

void AppDelegate::runShortcutAction(ShortcutAction action)
{
    // Each of the six actions maps to exactly one flow; the history action opens the same library
    // window the menu does.
    switch (action) {
    case ShortcutAction::region: captureRegion(); break;
    case ShortcutAction::full: captureFull(); break;
    case ShortcutAction::ocr: ocrRegion(); break;
    case ShortcutAction::describe: describeRegion(); break;
    case ShortcutAction::record: toggleRecording(); break;
    case ShortcutAction::history: showHistory(); break;
    }
}
