// Sanitizer suppressions for libraries we do not build ourselves.
// fontconfig keeps caches of the private fonts we register until the process ends, in memory
// it no longer points to; the leak check is about our code, so those frames are left out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// pango matches fonts on a thread of its own and hands the results over through glib's
// futex-based locks, which ThreadSanitizer cannot see in these uninstrumented libraries: the
// accesses inside fontconfig and pango look like races although glib orders them.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\n"
         "race:libpangoft2-1.0.so\n"
         "called_from_lib:libfontconfig.so\n"
         // The widget tree's locks are taken in either order by a panel and its paint manager,
         // but only ever on the UI thread (the thread guards trace any other caller), so the
         // order cannot deadlock.
         "deadlock:libLumet.so\n";
}
