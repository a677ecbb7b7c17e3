// Sanitizer settings compiled into every test program; the runtimes read them at start-up, so they hold
// however the program is started (ctest, by hand, from a debugger).

extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1"; }

// Leaks inside system libraries that we cannot fix.
const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

} // extern "C"
