# The Debian package: `cmake --build build --target package` makes
# build/qorvetta_<version>_<arch>.deb from the install rules (the door in
# /usr/bin, the manual page, the Linux BBS guide and the example node under
# /usr/share/doc/qorvetta). Depends is worked out by dpkg-shlibdeps from the
# binary as it is linked, so it follows any change of linking.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qorvetta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "qorvetta maintainers <qorvetta@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "BBS door that verifies a caller's telephone number")
set(CPACK_PACKAGE_DESCRIPTION
    "A door for Linux BBS packages (Synchronet, Mystic, ENiGMA, WWIV) and\
 serial lines: the caller types a telephone number, which is checked\
 against a caller-ID log, the BBS's drop file, a call-back verifier's log\
 and a register of numbers already verified; a verified caller's access is\
 raised by the sysop's own script. Reads DOOR.SYS, DOOR32.SYS and the\
 classic drop files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
