# The platform's hardening for our own code, as distributions build theirs. On Linux what Debian's
# dpkg-buildflags gives for hardening=+all (stack protector strong, fortified functions, read-only
# relocations, immediate binding; PIE is the compiler's default), with the control-flow and stack
# clash protection that later Debian releases add to it. On Windows the stack protector and
# fortified functions of MinGW-w64; its linker already marks executables for ASLR (high entropy)
# and DEP. Optimised builds only: fortified functions need the optimiser, and the sanitizer
# build stays as it is.
function(shatterwick_hardening target)
    set(optimised $<NOT:$<CONFIG:Debug>>)
    target_compile_options(${target} PRIVATE
        $<${optimised}:-fstack-protector-strong -Wformat -Werror=format-security>)
    target_compile_definitions(${target} PRIVATE $<${optimised}:_FORTIFY_SOURCE=2>)
    target_link_options(${target} PRIVATE $<${optimised}:-fstack-protector-strong>)
    if(NOT WIN32)
        target_compile_options(${target} PRIVATE $<${optimised}:-fcf-protection -fstack-clash-protection>)
        target_link_options(${target} PRIVATE $<${optimised}:LINKER:-z,relro LINKER:-z,now>)
    endif()
endfunction()
