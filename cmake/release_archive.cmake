# Lays out and packs the release archive (see cmake/release.cmake):
#   cmake -DSOURCE_DIR= -DDOOR= -DVERSION= -DARCH= -DSTAGE= -DARCHIVE= -P this
cmake_minimum_required(VERSION 3.25)

# The newest glibc symbol version the door asks for is the oldest C library
# it runs on.
file(STRINGS ${DOOR} versions REGEX "^GLIBC_[0-9]+\\.[0-9]+(\\.[0-9]+)?$")
set(glibc 0)
foreach(v ${versions})
  string(REPLACE "GLIBC_" "" v ${v})
  if(v VERSION_GREATER glibc)
    set(glibc ${v})
  endif()
endforeach()
if(glibc VERSION_EQUAL 0)
  message(FATAL_ERROR "${DOOR} names no glibc version")
endif()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/examples)
file(COPY ${DOOR} ${SOURCE_DIR}/docs/qorvetta.1 ${SOURCE_DIR}/README.md
          ${SOURCE_DIR}/docs/linux-bbs.md ${SOURCE_DIR}/LICENSE
     DESTINATION ${STAGE})
file(COPY ${SOURCE_DIR}/examples/node DESTINATION ${STAGE}/examples)

# FILE_ID.DIZ: at most 45 columns and 10 lines, in CR LF as BBS software
# reads it.
set(version ${VERSION})
set(arch ${ARCH})
configure_file(${SOURCE_DIR}/cmake/FILE_ID.DIZ.in ${STAGE}/FILE_ID.DIZ @ONLY NEWLINE_STYLE CRLF)
file(READ ${STAGE}/FILE_ID.DIZ diz)
# Lines as list items (a semicolon would split one; it is as wide as a comma).
string(REPLACE ";" "," diz "${diz}")
string(REPLACE "\r" "" diz "${diz}")
string(REGEX REPLACE "\n$" "" diz "${diz}")
string(REPLACE "\n" ";" diz "${diz}")
list(LENGTH diz lines)
if(lines GREATER 10)
  message(FATAL_ERROR "FILE_ID.DIZ has ${lines} lines, more than 10")
endif()
foreach(line ${diz})
  string(LENGTH "${line}" columns)
  if(columns GREATER 45)
    message(FATAL_ERROR "FILE_ID.DIZ line longer than 45 columns: ${line}")
  endif()
endforeach()

# Owned by root, writable by the owner alone, the entries in name order.
execute_process(
  COMMAND tar --create --gzip --file ${ARCHIVE} --sort=name --owner=0 --group=0
          --numeric-owner --mode=u+w,go-w,a+rX --directory ${STAGE}
          FILE_ID.DIZ qorvetta qorvetta.1 README.md linux-bbs.md LICENSE examples
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tar failed")
endif()
