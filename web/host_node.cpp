// The browser check's answers to what the engine asks of the system: it runs
// under node without SDL, logs to stderr, and keeps progress in memory.
#include <cstdarg>
#include <cstdio>

#include "platform/host.h"
#include "platform/log.h"
#include "platform/store.h"

namespace eng {

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

// Its data comes from --assets-dir, its progress from no folder.
std::string ProgramFolder() { return ""; }
std::string UserDataFolder() { return ""; }

}  // namespace eng
