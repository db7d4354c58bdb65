# The same sources give the same bytes, whatever folder they were built in: the optimised builds
# name source files relative to the project, as Debian's own packages do (dpkg-buildflags gives the
# same), so that no path of the build machine goes into a binary or its build ID. The debug build
# keeps whole paths for the debugger.
function(shatterwick_reproducible target)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>)
endfunction()
