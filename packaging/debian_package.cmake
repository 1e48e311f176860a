# The Debian package: cpack -G DEB in the build folder writes
# kaleidoscope_<version>_<arch>.deb from the install rules, with the
# dependencies that dpkg-shlibdeps finds in the binary.

set(CPACK_PACKAGE_NAME kaleidoscope)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KALEIDOSCOPE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${KALEIDOSCOPE_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION "${KALEIDOSCOPE_ABOUT}\n\n${KALEIDOSCOPE_WAYS}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KALEIDOSCOPE_HAS_SAVER)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
endif()
# The console fonts the window shows the credits in, when started from the menu.
if(TARGET kaleidoscope_window_module)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS console-setup-linux)
endif()
set(CPACK_STRIP_FILES ON)

# What a Debian build's helpers would do to the staged files: folders 0755,
# the manual page and the changelog compressed with gzip -9n. The install
# rules leave them as they are for a plain install.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_staging.cmake)
set(CPACK_KALEIDOSCOPE_COMPRESSED
  ${CMAKE_INSTALL_MANDIR}/man6/kaleidoscope.6 ${CMAKE_INSTALL_DOCDIR}/changelog)

include(CPack)
