# The Debian package: `cmake --build build --target package` (or cpack in the build tree) makes
# zelvar_<version>_<arch>.deb of exactly what `cmake --install` puts in place, under /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvar)
set(CPACK_PACKAGE_VERSION ${ZELVAR_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZELVAR maintainers <maintainers@zelvar.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Base64 encoder and decoder and MD5 digest tool")
# CPack indents each line into the control file's Description; an empty line separates paragraphs.
set(CPACK_PACKAGE_DESCRIPTION [=[
ZELVAR turns text or the contents of a file into Base64, turns Base64 back
into the original bytes, and computes MD5 digests, exactly as bytes: no
character set or line end is converted.

Started without arguments it shows a small window: type or paste a text, or
choose or drop a file, then encode, decode or digest it, and copy or save the
result. Given any option it is a command-line tool for scripts that writes
to standard output or to a file and never needs a display.

The window needs the Qt 6 libraries, which are only recommended: without
them the command-line tool works as before.]=])

# The dependencies are worked out from the staged binaries by dpkg-shlibdeps, but in two fields:
# the executable's go to Depends and the window module's to Recommends, so that the batch mode
# installs without Qt. CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS would put both in Depends.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianDependencies.cmake)
# The executable falls back on the folder it was configured for, so that script also refuses a
# tree configured for another prefix than the package's.
set(CPACK_ZELVAR_CONFIGURED_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_ZELVAR_EXECUTABLE ${CMAKE_INSTALL_BINDIR}/zelvar)
if(TARGET ${ZELVAR_WINDOW_MODULE})
  set(CPACK_ZELVAR_WINDOW_MODULE ${CMAKE_INSTALL_LIBDIR}/zelvar/${ZELVAR_WINDOW_MODULE_FILE})
  # Qt loads its platform and image format plugins at run time, so no library of the module names
  # them: the X11 one comes with Qt's GUI library, the Wayland one is a package of its own, and a
  # decoded WebP or SVG picture is read through the image format and SVG packages.
  set(CPACK_ZELVAR_WINDOW_PLUGINS qt6-wayland qt6-image-formats-plugins libqt6svg6)
endif()

include(CPack)
