// Messages for the player's log: stderr on a desktop, the system log on a
// phone, the console in a browser.
#pragma once

namespace eng {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace eng
