include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)

# Our own targets: warnings are errors, and the platform's hardening. Third-party code keeps its own
# flags.
function(shatterwick_own_code target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)
    shatterwick_hardening(${target})
endfunction()
