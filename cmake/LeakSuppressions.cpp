// Leaks that are not ours, left out of LeakSanitizer's report.
//
// glibc before 2.38 loses the search list it builds from LOCPATH on every
// newlocale call (glibc bug 25770); the tests set LOCPATH to reach a locale
// of their own.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:__argz_add_sep\n"
           "leak:__argz_create_sep\n";
}
