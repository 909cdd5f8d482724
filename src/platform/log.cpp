/*
 * Formats printf-style arguments and hands the message to SDL's logger at info priority.
 */
#include "platform/log.h"

#include <SDL.h>

#include <cstdarg>

namespace eng {

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SDL_LogMessageV(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, format, args);
  va_end(args);
}

}  // namespace eng
