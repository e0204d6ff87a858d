# Run by CPack once the packages are made (CPACK_POST_BUILD_SCRIPTS): the
# shared library's package gets dpkg's ldconfig trigger in place of the
# postinst and postrm that CPack writes to call ldconfig for a library in
# /usr/lib, as Debian's library packages do it, and its shlibs file (the
# version that packages built against it need). The package is made again
# with dpkg-deb from its own files, so its time stamps stay those of
# SOURCE_DATE_EPOCH.
find_program(DICTCONV_DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${deb}" NAME)
  if(NOT name MATCHES "^${CPACK_DICTCONV_LIBRARY_PACKAGE}_.*\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${DICTCONV_DPKG_DEB} --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
  file(WRITE "${tree}/DEBIAN/triggers" "activate-noawait ldconfig\n")
  file(WRITE "${tree}/DEBIAN/shlibs" "${CPACK_DICTCONV_LIBRARY_SHLIBS}\n")
  execute_process(COMMAND ${DICTCONV_DPKG_DEB} --root-owner-group -Zxz --build "${tree}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
