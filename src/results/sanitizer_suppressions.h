// Included once, by the main file of each program that may load the engine
// module. libpq brings in GnuTLS and with it p11-kit, whose library
// constructor calls newlocale when the engine module is loaded (dlopen, the
// first time a store is opened); with LOCPATH set, glibc's
// newlocale never frees its copy of the search path (made by argz_add_sep):
// a few bytes, once, not ours to mend. The sanitizer build's LeakSanitizer
// is told so from the program itself, since tests give their children a
// whole environment of their own. The stack of that allocation is cut off
// at glibc (no frame pointers there), so it is known by its glibc frame;
// the program's own code calls no newlocale (docs/reliability.md).
// For the same reason the ThreadSanitizer build's programs stop at their
// first report from the program itself, so a race fails the end-to-end test
// that met it at once, as it does the in-process tests.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:__argz_add_sep\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_options() {
  return "halt_on_error=1";
}
#endif
