// Mesa's driver leaks a little by design; the leak check runs after SDL has unloaded it, and
// then its allocations show as unknown frames the suppressions (tools/lsan.supp) cannot name.
// Keeping the driver mapped to the end lets them be named and suppressed.
#include <dlfcn.h>

#include <initializer_list>

namespace {
struct KeepGlDriver {
  KeepGlDriver() {
    for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                            "libLLVM-15.so.1"})
      dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
  }
} keep;
}  // namespace
