/*
 * Defines the function pointers, null at first, and fills them in list order through the caller's
 * lookup function.
 */
#include "platform/render/gl/GlApi.h"

namespace sk::gl {

#define SK_GL_DEFINE(type, name) type name = nullptr;
SK_GL_FUNCTIONS(SK_GL_DEFINE)
#undef SK_GL_DEFINE

namespace {
bool g_loaded = false;
}

bool load(const std::function<void*(const char*)>& getProc, std::string& err) {
  // Cleared first, so a failed reload reports not loaded, although pointers fetched before the
  // missing one stay set.
  g_loaded = false;
#define SK_GL_LOAD(type, name)                                   \
  name = reinterpret_cast<type>(getProc("gl" #name));            \
  if (!name) {                                                   \
    err = "the GL function gl" #name " is missing";              \
    return false;                                                \
  }
  SK_GL_FUNCTIONS(SK_GL_LOAD)
#undef SK_GL_LOAD
  g_loaded = true;
  return true;
}

bool loaded() { return g_loaded; }

}  // namespace sk::gl
