# The release packages: `cpack` in the build folder makes a Debian package on Linux and, in the
# Windows build, shatterwick-VERSION-windows-x64.zip with the executable, the README and the licence.
set(CPACK_PACKAGE_NAME shatterwick)
set(CPACK_PACKAGE_VENDOR "Shatterwick developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Adds Damaged tables to the blocks of group files")
set(CPACK_PACKAGE_DESCRIPTION
    "Shatterwick writes a copy of a group file in which every block that carries the damage marker lines and no Damaged table yet gets one.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME shatterwick-${PROJECT_VERSION}-windows-x64)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Shatterwick developers")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    # Debian has no licence field; its place is the package's copyright file.
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/shatterwick RENAME copyright)
    # The Qt runtime libraries come from what the executable links, as dpkg-shlibdeps finds them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
