#include "platform/device/ScreenSleep.h"

#include <SDL.h>

namespace sk::device {

namespace {
bool g_never = false;
}

void setScreenNeverSleeps(bool never) {
  g_never = never;
  // Without a window there is no screen to keep on; the wish is kept for when one opens.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (never) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

bool screenNeverSleeps() { return g_never; }

}  // namespace sk::device
