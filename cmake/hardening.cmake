# The distribution's hardening flags, on every build but the sanitizer and
# fuzzing ones (_FORTIFY_SOURCE only where the optimiser runs): what
# dpkg-buildflags gives a Debian package built with hardening=+all (on
# Debian 12: the stack protector, _FORTIFY_SOURCE=2, format-string errors,
# RELRO and BIND_NOW; the compiler makes position-independent executables by
# default). Its optimisation, debugging and path-mapping flags are left to
# the build type. Without dpkg-buildflags (not a Debian build host), the same
# set as Debian 12's. Sanitizer and fuzzing builds go without: the
# sanitizers do not work with _FORTIFY_SOURCE's checked functions.
# -DQORVETTA_HARDENING=OFF builds without (to measure what it costs).
option(QORVETTA_HARDENING "Build with the distribution's hardening flags" ON)
if(NOT QORVETTA_HARDENING OR QORVETTA_SANITIZE OR QORVETTA_FUZZ)
  return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(hardening_cppflags -D_FORTIFY_SOURCE=2)
set(hardening_cxxflags -fstack-protector-strong -Wformat -Werror=format-security)
set(hardening_ldflags -Wl,-z,relro -Wl,-z,now)
if(DPKG_BUILDFLAGS)
  # DEB_HOST_ARCH (set by a cross build's toolchain file) picks the target's
  # flags.
  set(host_arch)
  if(QORVETTA_DEB_ARCH)
    set(host_arch DEB_HOST_ARCH=${QORVETTA_DEB_ARCH})
  endif()
  foreach(kind cppflags cxxflags ldflags)
    string(TOUPPER ${kind} name)
    execute_process(
      COMMAND env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${host_arch}
              ${DPKG_BUILDFLAGS} --get ${name}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(status EQUAL 0)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(g|O)|^-f(file|debug|macro)-prefix-map=")
      set(hardening_${kind} ${flags})
    endif()
  endforeach()
endif()

# _FORTIFY_SOURCE needs the optimiser: a Debug build would only warn.
foreach(flag ${hardening_cppflags})
  if(flag MATCHES "_FORTIFY_SOURCE")
    set(flag "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${flag}>")
  endif()
  add_compile_options("${flag}")
endforeach()
add_compile_options(${hardening_cxxflags})
add_link_options(${hardening_ldflags})
list(JOIN hardening_cppflags " " cppflags)
list(JOIN hardening_cxxflags " " cxxflags)
list(JOIN hardening_ldflags " " ldflags)
message(STATUS "Hardening: ${cppflags} ${cxxflags} ${ldflags}")
