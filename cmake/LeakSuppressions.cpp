// Leaks that are not ours, left out of LeakSanitizer's report.
//
// glibc before 2.38 loses the search list it builds from LOCPATH on every
// newlocale call (glibc bug 25770); the tests set LOCPATH to reach a locale
// of their own. A pattern matches any function name that holds it, so each
// covers the symbol GCC's runtime reports (__argz_add_sep) and the one
// clang's reports (argz_add_sep).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:argz_add_sep\n"
           "leak:argz_create_sep\n";
}
