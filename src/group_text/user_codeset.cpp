/*
 * Asks a temporary locale object for its codeset's name.
 */
#include "group_text/user_codeset.h"

#include <langinfo.h>
#include <locale.h>

namespace shatterwick::detail {

std::string user_codeset()
{
    locale_t const user = newlocale(LC_CTYPE_MASK, "", locale_t {});
    if (user == locale_t {})
        return "ANSI_X3.4-1968";
    // Copied before freelocale, which may invalidate the returned characters.
    std::string name = nl_langinfo_l(CODESET, user);
    freelocale(user);
    return name;
}

} // namespace shatterwick::detail
