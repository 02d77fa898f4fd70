#pragma once

namespace platform {

// Brings Qt's idea of the X server time up to date. Qt stamps a new clipboard ownership with
// the time of the last X event it handled; a tray program sees few events, so after another
// program copied something that stamp is older than the current owner's and the X server
// ignores the claim. Does nothing off X11.
void refreshX11ServerTime();

} // namespace platform
