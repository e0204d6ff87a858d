# What "cmake --install" puts where, and the zip CPack makes of the Windows
# build (cpack -G ZIP). The Debian packages are built by debian/rules from
# the same install, split by the debian/*.install files.
#
# Every file is installed in one component, as the Debian packages split them:
#   library       the shared library libdictconv.so.1               (libdictconv1)
#   development   its headers, the .so link, the CMake package,
#                 dictconv.pc and the example project               (libdictconv-dev)
#   tools         makedawg, dawg, their manual pages, completion
#                 and CMake targets                                 (dictconv-tools)
#   window        the window, its desktop entry, icons, AppStream
#                 entry and manual page                             (dictconv)
#   python        the Python module dictconv                        (python3-dictconv)

include(GNUInstallDirs)

# On Windows the tools sit at the top of the zip, ready to run.
if(WIN32)
  set(DICTCONV_TOOLS_DESTINATION .)
else()
  set(DICTCONV_TOOLS_DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The tools, also as imported targets of the DictConv package
# (DictConv::makedawg, which dictconv_add_dictionary runs), in their own
# CMake file that comes with them. The file names no architecture's folder
# (it holds the programs' place alone), so that the package config of any
# architecture finds the tools of the machine that builds.
install(TARGETS makedawg dawg EXPORT DictConvToolTargets RUNTIME DESTINATION ${DICTCONV_TOOLS_DESTINATION}
        COMPONENT tools)
if(NOT WIN32)
  install(EXPORT DictConvToolTargets NAMESPACE DictConv:: DESTINATION ${DICTCONV_TOOLS_CMAKE_DIR}
          COMPONENT tools)
endif()

# The window goes into the Linux packages only: on Windows it needs the Qt
# DLLs beside it (windeployqt), which this zip of console tools does not carry.
if(TARGET dictconv AND NOT WIN32)
  install(TARGETS dictconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/dictconv.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/org.example.dictconv.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/packaging/org.example.dictconv.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/org.example.dictconv.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/dictconv-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME dictconv.png
            COMPONENT window)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/dictconv.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
endif()

# Windows: the native window, a single .exe like the tools, goes beside them
# (a Qt build on Windows would need windeployqt, and is left out). The
# installer (scripts/windows-installer.sh) packs the same three programs.
if(TARGET dictconv AND WIN32 AND NOT DICTCONV_QT_WINDOW)
  install(TARGETS dictconv RUNTIME DESTINATION ${DICTCONV_TOOLS_DESTINATION} COMPONENT window)
endif()

# Windows: the licence and a README of the Windows programs beside them,
# named so that Explorer opens them in a text editor, the README with the
# line ends of Windows text.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)
endif()

# Linux: the shell completion (the manual pages come from docs/man).
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/dawg ${PROJECT_SOURCE_DIR}/packaging/completions/makedawg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/dawg.fish
                ${PROJECT_SOURCE_DIR}/packaging/completions/makedawg.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/_dawg ${PROJECT_SOURCE_DIR}/packaging/completions/_makedawg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT tools)
endif()

# ---- The Windows zip ----
# Added to another project, the tree leaves CPack (and its files at the top
# of the build) to that project; the Linux build has no CPack package.
if(WIN32 AND PROJECT_IS_TOP_LEVEL)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME dictconv)
  set(CPACK_PACKAGE_VENDOR "Dictionary Converter developers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts word lists into .DAW dictionary files")
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-windows-x86_64)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()
