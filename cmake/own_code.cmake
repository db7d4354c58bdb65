include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)

# Our own targets: warnings are errors, the platform's hardening, and no path of the build machine
# in an optimised binary. Third-party code keeps its own flags.
function(shatterwick_own_code target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)
    shatterwick_hardening(${target})
    shatterwick_reproducible(${target})
endfunction()
