# The Debian package: `cmake --build build --target package` makes
# build/qorvetta_<version>-<release>_<arch>.deb from the install rules (see
# docs/CMakeLists.txt) and the package's changelog. Depends is worked out by
# dpkg-shlibdeps from the binary as it is linked (libc6 and ncurses).
#
# Whoever builds a package to hand on names themselves as its maintainer:
#   cmake -S . -B build -DQORVETTA_DEB_MAINTAINER="Name <address>"
# The default is no address at all (the .invalid domain is reserved for that).
include(GNUInstallDirs)

set(QORVETTA_DEB_MAINTAINER "Maintainer not set <maintainer-not-set@qorvetta.invalid>"
    CACHE STRING "The Debian package's maintainer, \"Name <address>\"")
set(QORVETTA_DEB_RELEASE 1 CACHE STRING "The Debian revision of the package's version")

# The changelog's latest entry names the version the package has.
set(changelog_in ${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in)
file(STRINGS ${changelog_in} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^qorvetta \\(${PROJECT_VERSION}-${QORVETTA_DEB_RELEASE}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog.in begins \"${changelog_head}\": "
          "add an entry for ${PROJECT_VERSION}-${QORVETTA_DEB_RELEASE}")
endif()
configure_file(${changelog_in} ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
qorvetta_gzip(${CMAKE_BINARY_DIR}/debian/changelog
              ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_target(qorvetta_debian_changelog ALL
                  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME qorvetta
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
# The files of `cmake --install` and the package's changelog.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};qorvetta;Unspecified;/"
    "${CMAKE_BINARY_DIR};qorvetta;debian;/")
set(CPACK_PACKAGE_NAME qorvetta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QORVETTA_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QORVETTA_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "BBS door that verifies a caller's telephone number")
set(CPACK_PACKAGE_DESCRIPTION [[
A door for Linux BBS packages (Synchronet, Mystic, ENiGMA, WWIV) and serial
lines: the caller types a telephone number, which is checked against a
caller-ID log, the BBS's drop file, a call-back verifier's log and a register
of numbers already verified; a verified caller's access is raised by the
sysop's own script.

It reads DOOR.SYS, DOOR32.SYS and the classic drop files, talks to the caller
on a serial line, standard input and output or a socket, and shows the sysop
the caller's screen on the local console or on one attached later.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QORVETTA_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QORVETTA_DEB_ARCH})
endif()
include(CPack)
