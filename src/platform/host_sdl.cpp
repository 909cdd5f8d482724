// SDL's answers to what the engine asks of the system: the log, the
// program's folder, the user's data folder.
#include <SDL.h>

#include <cstdarg>

#include "platform/host.h"
#include "platform/log.h"
#include "platform/store.h"

namespace eng {

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SDL_LogMessageV(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, format, args);
  va_end(args);
}

namespace {

std::string Take(char* sdlString) {
  if (!sdlString) return "";
  std::string s = sdlString;
  SDL_free(sdlString);
  return s;
}

}  // namespace

std::string ProgramFolder() { return Take(SDL_GetBasePath()); }

std::string UserDataFolder() { return Take(SDL_GetPrefPath("studio", "towerdefence")); }

}  // namespace eng
