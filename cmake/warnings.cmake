# Warnings are errors for our own targets only; third-party code keeps its own flags.
function(shatterwick_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)
endfunction()
