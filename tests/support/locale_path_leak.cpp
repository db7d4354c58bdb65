// glibc's newlocale keeps the list it makes of LOCPATH's folders (2.36 does, a few bytes a call)
// wherever LOCPATH is set, which LeakSanitizer reports at the end of a run. The tests and fuzz
// targets that find their locales through LOCPATH link this, which tells LeakSanitizer to pass
// over that list and nothing else; a build without LeakSanitizer never calls it.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:argz_add_sep\n";
}
