# A Debian package of the installed tool: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shatterwick)
set(CPACK_PACKAGE_VENDOR "Shatterwick developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Adds Damaged tables to the blocks of group files")
set(CPACK_PACKAGE_DESCRIPTION
    "Shatterwick writes a copy of a group file in which every block that carries the damage marker lines and no Damaged table yet gets one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Shatterwick developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The Qt runtime libraries come from what the executable links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
