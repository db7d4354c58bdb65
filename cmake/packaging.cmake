# The release packages: `cpack` in the build folder makes a Debian package on Linux and, in the
# Windows build, shatterwick-VERSION-windows-x64.zip with the executable, README.txt, the licence and
# the third-party notices.
set(CPACK_PACKAGE_NAME shatterwick)
set(CPACK_PACKAGE_VENDOR "Shatterwick developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Adds Damaged tables to the blocks of group files")
# Lines of at most 80 characters, as Debian's description wants them.
set(CPACK_PACKAGE_DESCRIPTION "Shatterwick writes a copy of a group file in which every block that carries\n\
the damage marker lines and no Damaged table yet gets one.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME shatterwick-${PROJECT_VERSION}-windows-x64)
    install(FILES ${SHATTERWICK_README_FILE} ${PROJECT_SOURCE_DIR}/LICENSE ${SHATTERWICK_NOTICES_FILE}
        DESTINATION .)

    # Beside the zip, an installer for the current user, built with every build by Debian's makensis.
    find_program(MAKENSIS makensis REQUIRED)
    set(SHATTERWICK_ICON_FILE ${PROJECT_SOURCE_DIR}/data/icons/shatterwick.ico)
    set(SHATTERWICK_INSTALLER_FILE ${CMAKE_BINARY_DIR}/shatterwick-${PROJECT_VERSION}-windows-x64-setup.exe)
    set(SHATTERWICK_EXECUTABLE $<TARGET_FILE:shatterwick>)
    configure_file(${PROJECT_SOURCE_DIR}/data/windows/installer.nsi.in ${CMAKE_BINARY_DIR}/installer.nsi.configured @ONLY)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/installer.nsi INPUT ${CMAKE_BINARY_DIR}/installer.nsi.configured)
    add_custom_command(OUTPUT ${SHATTERWICK_INSTALLER_FILE}
        COMMAND ${MAKENSIS} -V2 -NOCD ${CMAKE_BINARY_DIR}/installer.nsi
        DEPENDS shatterwick shatterwick_third_party_notices ${SHATTERWICK_NOTICES_FILE} ${CMAKE_BINARY_DIR}/installer.nsi ${SHATTERWICK_ICON_FILE}
            ${SHATTERWICK_README_FILE} ${PROJECT_SOURCE_DIR}/LICENSE
        COMMENT "Building the Windows installer")
    add_custom_target(windows_installer ALL DEPENDS ${SHATTERWICK_INSTALLER_FILE})
else()
    # A package as lintian --pedantic wants it: a stripped binary (no debug symbols are shipped),
    # the changelog, the copyright in Debian's machine-readable form pointing to the GPL in
    # /usr/share/common-licenses, and the manual page. CPack rather than debhelper: it packs the
    # build the tests have just run, where dh would configure and build it all again.
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Shatterwick developers <maintainers@users.noreply.c-seed-93599acb.example>")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_STRIP_FILES ON)
    # The Qt runtime libraries come from what the executable links, as dpkg-shlibdeps finds them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    include(GNUInstallDirs)
    install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
    # Compressed without a name or time in the header, so that the same sources give the same bytes.
    find_program(GZIP gzip REQUIRED)
    set(compressed ${CMAKE_BINARY_DIR}/compressed)
    file(MAKE_DIRECTORY ${compressed})
    execute_process(COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/data/debian/changelog
        OUTPUT_FILE ${compressed}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/data/shatterwick.1
        OUTPUT_FILE ${compressed}/shatterwick.1.gz COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/data/debian/changelog ${PROJECT_SOURCE_DIR}/data/shatterwick.1)
    install(FILES ${compressed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${compressed}/shatterwick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
include(CPack)
