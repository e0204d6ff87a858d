# What "cmake --install" puts where, and the packages CPack makes of it: a
# Debian package of the Linux build (the window with its desktop entry and the
# command-line tools) and a zip of the Windows programs (the window and the tools).
#   cpack -G DEB   (Linux build)      cpack -G ZIP   (Windows build)
# Programs that are not part of the tree yet are left out.

include(GNUInstallDirs)

# On Windows the tools sit at the top of the zip, ready to run.
if(WIN32)
  set(DICTCONV_TOOLS_DESTINATION .)
else()
  set(DICTCONV_TOOLS_DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

foreach(tool makedawg dawg)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${DICTCONV_TOOLS_DESTINATION})
  endif()
endforeach()

# The window goes into the Linux package only: on Windows it needs the Qt
# DLLs beside it (windeployqt), which this zip of console tools does not carry.
if(TARGET dictconv AND NOT WIN32)
  install(TARGETS dictconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/dictconv.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# Windows: the native window, a single .exe like the tools, goes beside them
# (a Qt build on Windows would need windeployqt, and is left out). The
# installer (scripts/windows-installer.sh) packs the same three programs.
if(TARGET dictconv AND WIN32 AND NOT DICTCONV_QT_WINDOW)
  install(TARGETS dictconv RUNTIME DESTINATION ${DICTCONV_TOOLS_DESTINATION})
endif()

set(DICTCONV_PACKAGE_CONTACT "Dictionary Converter developers <dictconv@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME dictconv)
set(CPACK_PACKAGE_VENDOR "Dictionary Converter developers")
set(CPACK_PACKAGE_CONTACT "${DICTCONV_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts word lists into .DAW dictionary files")
set(CPACK_PACKAGE_DESCRIPTION
    "Turns a word list, one word per line, into a .DAW dictionary file: the words as a minimised word graph of 4-byte node records that word-game programs walk in place.")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-windows-x86_64)
endif()

include(CPack)
