/*
 * Stores the text in one process-wide string before offering it to SDL, so copiedText() returns
 * the latest text even without a video subsystem or after a refusal.
 */
#include "platform/device/Clipboard.h"

#include <SDL.h>

#include "platform/Log.h"

namespace sk::device {

namespace {
std::string& kept() {
  static std::string text;
  return text;
}
}  // namespace

bool copyToClipboard(const std::string& text) {
  kept() = text;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return true;  // no desktop session to give it to
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    log::warning(std::string("cannot copy to the clipboard: ") + SDL_GetError());
    return false;
  }
  return true;
}

const std::string& copiedText() { return kept(); }

}  // namespace sk::device
