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

# The tools, also as imported targets of the DictConv package
# (DictConv::makedawg, which dictconv_add_dictionary runs), in their own
# CMake file that comes with them.
foreach(tool makedawg dawg)
  if(TARGET ${tool})
    install(TARGETS ${tool} EXPORT DictConvToolTargets RUNTIME DESTINATION ${DICTCONV_TOOLS_DESTINATION}
            COMPONENT tools)
  endif()
endforeach()
if(NOT WIN32)
  install(EXPORT DictConvToolTargets NAMESPACE DictConv:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/DictConv
          COMPONENT tools)
endif()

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

# ---- Debian package: what a Debian system expects beside the programs ----
# The icon in the hicolor sizes, bash, fish and zsh completion, the copyright
# file, the changelog and lintian's overrides (the manual pages come from
# docs/man). Linux build only.
if(NOT WIN32)
  if(TARGET dictconv)
    foreach(size 16 22 24 32 48 64 128 256)
      install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/dictconv-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME dictconv.png)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/dictconv.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/dawg ${PROJECT_SOURCE_DIR}/packaging/completions/makedawg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/dawg.fish
                ${PROJECT_SOURCE_DIR}/packaging/completions/makedawg.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/_dawg ${PROJECT_SOURCE_DIR}/packaging/completions/_makedawg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

  # The package's version: the program's, and the Debian revision.
  set(DICTCONV_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the package")
  set(DICTCONV_DEBIAN_VERSION ${PROJECT_VERSION}-${DICTCONV_DEBIAN_REVISION})
  set(DICTCONV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/dictconv)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${DICTCONV_DOC_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME dictconv)
  find_program(DICTCONV_GZIP gzip DOC "gzip, to compress the manual pages and the changelog")
  if(DICTCONV_GZIP)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
                   @ONLY)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
      COMMAND ${DICTCONV_GZIP} -9n -c ${PROJECT_BINARY_DIR}/packaging/changelog.Debian >
              ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
      DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
      COMMENT "Debian changelog")
    add_custom_target(DebianChangelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${DICTCONV_DOC_DIR})
  endif()
endif()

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

# ---- Debian package: its control fields ----
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DICTCONV_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description in lines of at most 80 characters, as Debian wants
# it; CPack puts the summary in front.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Turns a word list, one word per line, into a .DAW dictionary file: the
words as a minimised word graph of 4-byte node records that word-game
programs walk in place.
.
The package holds the converter window (dictconv), the command-line
converter (makedawg) and a tool that checks and queries dictionary files
(dawg), with their manual pages and bash, fish and zsh completion.")

if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-windows-x86_64)
endif()

include(CPack)
