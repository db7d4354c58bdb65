# Locales made with localedef in a folder of the build, for the tests that name that folder in
# LOCPATH: each is made once, beside the rest of the build, and the machine's own are left alone.

# The target `target` makes each locale ("zh_HK.BIG5-HKSCS", glibc's source before the dot and its
# charmap after) as `folder`/locale.
function(shatterwick_test_locales target folder)
    set(made)
    foreach(locale IN LISTS ARGN)
        string(REGEX REPLACE "\\..*" "" source ${locale})
        string(REGEX REPLACE "^[^.]*\\." "" charmap ${locale})
        add_custom_command(OUTPUT ${folder}/${locale}/LC_CTYPE
            COMMAND ${PROJECT_SOURCE_DIR}/tests/support/make_locale.sh ${source} ${charmap} ${folder}/${locale}
            DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/make_locale.sh
            COMMENT "Making the locale ${locale}"
            VERBATIM)
        list(APPEND made ${folder}/${locale}/LC_CTYPE)
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${made})
endfunction()

# In `variable`, one locale for each charmap that glibc's list of supported locales names (its
# first without a modifier), in the form shatterwick_test_locales takes.
function(shatterwick_supported_locales variable)
    set(supported /usr/share/i18n/SUPPORTED)
    if(NOT EXISTS ${supported})
        message(FATAL_ERROR "${supported} is missing: scripts/lib/install-deps.sh installs the package locales")
    endif()
    file(STRINGS ${supported} entries REGEX "^[^#@ ]+ [^ ]+$")
    set(charmaps)
    set(locales)
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^([^ .]+)[^ ]* ([^ ]+)$" "\\1;\\2" fields "${entry}")
        list(GET fields 0 source)
        list(GET fields 1 charmap)
        if(NOT charmap IN_LIST charmaps)
            list(APPEND charmaps ${charmap})
            list(APPEND locales ${source}.${charmap})
        endif()
    endforeach()
    set(${variable} ${locales} PARENT_SCOPE)
endfunction()
