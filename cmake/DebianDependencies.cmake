# Run by cpack once the package's files are staged: dpkg-shlibdeps reads the executable for the
# Depends field and the window module for Recommends (it drops from Recommends what Depends
# already holds), and the result becomes the control file's two fields.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if(NOT CPACK_ZELVAR_CONFIGURED_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR "The package installs under ${CPACK_PACKAGING_INSTALL_PREFIX}, but this tree "
    "was configured for ${CPACK_ZELVAR_CONFIGURED_PREFIX}, where its zelvar would look for its "
    "window module: configure it with -DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX}.")
endif()
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_SHLIBDEPS)
  message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps (Debian package dpkg-dev).")
endif()

set(staged ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(binaries -e${staged}/${CPACK_ZELVAR_EXECUTABLE})
if(CPACK_ZELVAR_WINDOW_MODULE)
  list(APPEND binaries -dRecommends -e${staged}/${CPACK_ZELVAR_WINDOW_MODULE})
endif()

# dpkg-shlibdeps insists on a debian/control beside the files it reads.
set(work ${CPACK_TEMPORARY_DIRECTORY}/../shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "")
execute_process(COMMAND ${DPKG_SHLIBDEPS} -O --ignore-missing-info ${binaries}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE fields ERROR_VARIABLE problems RESULT_VARIABLE status)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${problems}")
endif()

foreach(field Depends Recommends)
  string(TOUPPER ${field} upper)
  if(fields MATCHES "shlibs:${field}=([^\n]*)")
    set(CPACK_DEBIAN_PACKAGE_${upper} "${CMAKE_MATCH_1}")
  endif()
endforeach()
# Qt's platform plugins are loaded by name, so no library names them: they are recommended beside.
list(PREPEND CPACK_ZELVAR_WINDOW_PLUGINS ${CPACK_DEBIAN_PACKAGE_RECOMMENDS})
list(JOIN CPACK_ZELVAR_WINDOW_PLUGINS ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
