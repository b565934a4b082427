# The release for sysops not on Debian: `cmake --build build --target
# release` makes build/qorvetta-<version>-linux-<arch>.tar.gz, a flat archive
# as doors are handed around: the door as build/qorvetta is linked (it loads
# only the C library), stripped; its manual page; README.md, the Linux BBS
# guide, the example node and LICENSE; and FILE_ID.DIZ for BBS file areas
# (cmake/FILE_ID.DIZ.in), which names the glibc the binary needs. Part of
# every build but a sanitizer build, so that the end-to-end tests run the
# archive's door; a sanitizer build makes it only when asked.
set(release_name qorvetta-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(release_archive ${CMAKE_BINARY_DIR}/${release_name}.tar.gz)
set(release_door ${CMAKE_BINARY_DIR}/release/qorvetta)
qorvetta_stripped_door(qorvetta ${release_door})

file(GLOB release_examples CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/node/*)
add_custom_command(
  OUTPUT ${release_archive}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DDOOR=${release_door} -DVERSION=${PROJECT_VERSION}
          -DARCH=${CMAKE_SYSTEM_PROCESSOR} -DSTAGE=${CMAKE_BINARY_DIR}/release/stage
          -DARCHIVE=${release_archive}
          -P ${CMAKE_SOURCE_DIR}/cmake/release_archive.cmake
  DEPENDS ${release_door} ${release_examples}
          ${CMAKE_SOURCE_DIR}/cmake/release_archive.cmake
          ${CMAKE_SOURCE_DIR}/cmake/FILE_ID.DIZ.in ${CMAKE_SOURCE_DIR}/LICENSE
          ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/linux-bbs.md
          ${CMAKE_SOURCE_DIR}/docs/qorvetta.1
  COMMENT "Making ${release_name}.tar.gz")
if(QORVETTA_SANITIZE)
  add_custom_target(release DEPENDS ${release_archive})
else()
  add_custom_target(release ALL DEPENDS ${release_archive})
endif()
