// A window of a fixed size is never maximised nor full screen, whatever the
// window system grants it.
#pragma once

class QWindow;

namespace platform::qt {

// Turns either state back as it comes, from now on; true the first time it
// is asked for `window`, false after.
bool keep_unmaximised(QWindow& window);

}  // namespace platform::qt
