# The third-party notices of the Windows executable, which links Qt and the compiler's runtime in
# statically: written from the linker's map after every link, so that they name what this very
# executable holds, and beside them the list of those components for the bill of materials. The
# build fails when something linked in has no notice. Elsewhere the map alone is kept: the package
# check reads from it what is linked in statically.
function(shatterwick_link_map target)
    target_link_options(${target} PRIVATE LINKER:-Map=${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
endfunction()

function(shatterwick_third_party_notices target output)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    if(NOT IS_DIRECTORY "${QT6_INSTALL_PREFIX}")
        message(FATAL_ERROR "The notices need the folder of the Qt that is linked in (QT6_INSTALL_PREFIX)")
    endif()
    shatterwick_link_map(${target})
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    set(writer ${PROJECT_SOURCE_DIR}/scripts/lib/third_party_notices.py)
    # The writer reads Qt's record with the code that wrote it.
    set(record_reader ${PROJECT_SOURCE_DIR}/scripts/lib/keep_qt_attributions.py)
    set(components ${CMAKE_BINARY_DIR}/third-party-components.json)
    # Written again when the executable, the writer or the record of the Qt build changes.
    add_custom_command(OUTPUT ${output} ${components}
        COMMAND Python3::Interpreter -B ${writer} ${map} ${CMAKE_BINARY_DIR} ${QT6_INSTALL_PREFIX} ${output} ${components}
        DEPENDS ${target} ${writer} ${record_reader} ${QT6_INSTALL_PREFIX}/share/qt-attributions/objects.tsv
        COMMENT "Writing the third-party notices"
        VERBATIM)
    add_custom_target(${target}_third_party_notices ALL DEPENDS ${output})
endfunction()
