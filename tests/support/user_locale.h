#pragma once

// The user's locale as the environment names it, for the length of a test: group_text takes the
// codeset from LC_ALL, LC_CTYPE and LANG, not from the process's global locale. Header-only and
// without Qt, so that the text tests use it too. POSIX only.

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>

namespace shatterwick::testing_support {

class UserLocale {
public:
    // Where `locale_path` is given, it becomes LOCPATH too: glibc then finds locales in that folder
    // alone, such as the ones a build makes with localedef.
    explicit UserLocale(char const* name, char const* locale_path = nullptr)
    {
        if (char const* before = std::getenv("LC_ALL"))
            earlier = before;
        if (char const* before = std::getenv("LOCPATH"))
            earlier_path = before;
        if (locale_path)
            setenv("LOCPATH", locale_path, 1);
        locale_t const probe = newlocale(LC_CTYPE_MASK, name, locale_t {});
        installed = probe != locale_t {};
        if (installed)
            freelocale(probe);
        setenv("LC_ALL", name, 1);
    }
    ~UserLocale()
    {
        if (earlier)
            setenv("LC_ALL", earlier->c_str(), 1);
        else
            unsetenv("LC_ALL");
        if (earlier_path)
            setenv("LOCPATH", earlier_path->c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    UserLocale(UserLocale const&) = delete;
    UserLocale& operator=(UserLocale const&) = delete;

    // False where this machine lacks the locale; scripts/lib/install-deps.sh generates the tests' ones.
    [[nodiscard]] bool is_installed() const { return installed; }

private:
    std::optional<std::string> earlier;
    std::optional<std::string> earlier_path;
    bool installed { false };
};

} // namespace shatterwick::testing_support
