# What "cmake --install" puts where, and the packages CPack makes of it:
# Debian packages of the Linux build, split as Debian splits a program, and
# a zip of the Windows programs (the window and the tools).
#   cpack -G DEB   (Linux build)      cpack -G ZIP   (Windows build)
#
# Every file is installed in one component; a Debian package is one CPack
# group of components:
#   libdictconv1      library, library-debian          the shared library libdictconv.so.1
#   libdictconv-dev   development, development-debian  its headers, the .so link, the CMake
#                                                      package and dictconv.pc
#   dictconv-tools    tools, tools-debian              makedawg, dawg, their manual pages and
#                                                      completion, their CMake targets
#   dictconv          window, window-debian            the Qt window, its desktop entry, icons,
#                                                      AppStream entry and manual page
#   python3-dictconv  python, python-debian            the Python module dictconv
# The *-debian components hold what only a Debian package carries (the
# copyright file, changelog.Debian.gz, lintian's overrides): they are left
# out of a plain "cmake --install" (EXCLUDE_FROM_ALL) and installed only
# by CPack's DEB generator, which installs component by component.
# Programs that are not part of the tree are left out.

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

# The window goes into the Linux packages only: on Windows it needs the Qt
# DLLs beside it (windeployqt), which this zip of console tools does not carry.
set(DICTCONV_LINUX_WINDOW OFF)
if(TARGET dictconv AND NOT WIN32)
  set(DICTCONV_LINUX_WINDOW ON)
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

# Windows: the licence and the README beside the programs, named so that
# Explorer opens them in a text editor.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
endif()

set(DICTCONV_PACKAGE_CONTACT "Dictionary Converter developers <dictconv@example.org>"
    CACHE STRING "Maintainer named in the Debian packages")

# ---- Linux: the shell completion (the manual pages come from docs/man) ----
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/dawg ${PROJECT_SOURCE_DIR}/packaging/completions/makedawg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/dawg.fish
                ${PROJECT_SOURCE_DIR}/packaging/completions/makedawg.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completions/_dawg ${PROJECT_SOURCE_DIR}/packaging/completions/_makedawg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT tools)
endif()

# ---- The Debian packages ----
# dictconv_debian_package(GROUP PACKAGE SECTION DESCRIPTION [OVERRIDES...]):
# the package PACKAGE made of the components GROUP and GROUP-debian, with
# its control fields, and the Debian-only files in GROUP-debian.
# DESCRIPTION is the summary line, then the long description in lines of
# at most 80 characters; OVERRIDES are lintian overrides of this package
# beyond the one every package has, each after a comment with its reason.
set(DICTCONV_DEBIAN_GROUPS)
macro(dictconv_debian_package group package section description)
  string(TOUPPER ${group} _group)
  list(APPEND DICTCONV_DEBIAN_GROUPS ${group})
  set(CPACK_COMPONENT_${_group}_GROUP ${group})
  set(CPACK_COMPONENT_${_group}-DEBIAN_GROUP ${group})
  set(CPACK_DEBIAN_${_group}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${_group}_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_${_group}_PACKAGE_SECTION ${section})
  set(CPACK_DEBIAN_${_group}_DESCRIPTION "${description}")

  set(_doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${_doc}
          COMPONENT ${group}-debian EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${_doc}
          COMPONENT ${group}-debian EXCLUDE_FROM_ALL)
  set(_overrides "# Built from this project's own tree, not uploaded to Debian's archive:
# the first changelog entry has no \"intent to package\" bug to close.
${package}: initial-upload-closes-no-bugs [usr/share/doc/${package}/changelog.Debian.gz:1]")
  foreach(_line ${ARGN})
    string(APPEND _overrides "\n${_line}")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/lintian/${package} "${_overrides}\n")
  install(FILES ${PROJECT_BINARY_DIR}/packaging/lintian/${package}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${group}-debian EXCLUDE_FROM_ALL)
endmacro()

if(NOT WIN32)
  # The package's version: the program's, and the Debian revision.
  set(DICTCONV_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the packages")
  set(DICTCONV_DEBIAN_VERSION ${PROJECT_VERSION}-${DICTCONV_DEBIAN_REVISION})
  find_program(DICTCONV_GZIP gzip DOC "gzip, to compress the manual pages and the changelog" REQUIRED)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
                 @ONLY)
  # -n: no name and no time stamp in the header, so that the bytes depend
  # on the text alone.
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    COMMAND ${DICTCONV_GZIP} -9n -c ${PROJECT_BINARY_DIR}/packaging/changelog.Debian >
            ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
    COMMENT "Debian changelog")
  add_custom_target(DebianChangelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)

  # The library's own package, and what depends on it: the version exactly,
  # as the packages come from one build.
  set(_library_depends)
  if(TARGET DictConvLibrary)
    get_target_property(_library_type DictConvLibrary TYPE)
    if(_library_type STREQUAL "SHARED_LIBRARY")
      set(_library_depends "libdictconv${PROJECT_VERSION_MAJOR} (= ${DICTCONV_DEBIAN_VERSION})")
      dictconv_debian_package(library libdictconv${PROJECT_VERSION_MAJOR} libs
        "library that opens, walks, queries and builds .DAW dictionary files
The dictconv library reads .DAW dictionary files (the words as a minimised
word graph of 4-byte node records that word-game programs walk in place):
it opens them from a file, mapped into memory, or from bytes, checks them,
walks their graph node by node and answers the queries of the dawg tool
(a word, the words with a prefix, anagrams with blanks, patterns). It also
builds them from words in memory or from a word list, the same bytes as
makedawg writes.
.
The package holds the shared library.")
      dictconv_debian_package(development libdictconv-dev libdevel
        "library for .DAW dictionary files - development files
The dictconv library opens, walks, queries and builds .DAW dictionary files
(the words as a minimised word graph of 4-byte node records that word-game
programs walk in place).
.
The package holds the C++ headers (include/dictconv/), the link to the
shared library, the CMake package DictConv (DictConv::dictconv) and the
pkg-config file dictconv.pc.")
      set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${_library_depends}")
      # dpkg-shlibdeps looks for the library of the other packages' programs
      # in the build, as it is not installed yet.
      get_target_property(_library_dir DictConvLibrary BINARY_DIR)
      set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${_library_dir})
      # ldconfig by dpkg's trigger, not by maintainer scripts; the shlibs
      # file tells packages built against the library which version they need.
      set(CPACK_DICTCONV_LIBRARY_PACKAGE libdictconv${PROJECT_VERSION_MAJOR})
      set(CPACK_DICTCONV_LIBRARY_SHLIBS
          "libdictconv ${PROJECT_VERSION_MAJOR} libdictconv${PROJECT_VERSION_MAJOR} (>= ${DICTCONV_DEBIAN_VERSION})")
      set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianLdconfigTrigger.cmake)
    endif()
  endif()

  if(TARGET makedawg OR TARGET dawg)
    dictconv_debian_package(tools dictconv-tools utils
      "command-line converter and reader of .DAW dictionary files
makedawg turns a word list, one word per line, into a .DAW dictionary file:
the words as a minimised word graph of 4-byte node records that word-game
programs walk in place. dawg checks a dictionary file and queries it: its
figures, the words, those with a prefix, anagrams, and patterns.
.
The package holds the two programs with their manual pages and their bash,
fish and zsh completion.")
  endif()
  if(DICTCONV_LINUX_WINDOW)
    dictconv_debian_package(window dictconv utils
      "converts word lists into .DAW dictionary files in a window
Turns a word list, one word per line, into a .DAW dictionary file: the
words as a minimised word graph of 4-byte node records that word-game
programs walk in place.
.
The package holds the converter window (dictconv) with its desktop entry,
icons, AppStream entry and manual page. The command-line converter and
reader are in dictconv-tools.")
  endif()
  if(TARGET DictConvPython)
    dictconv_debian_package(python python3-dictconv python
      "Python module for .DAW dictionary files
The Python module dictconv opens .DAW dictionary files (the words as a
minimised word graph of 4-byte node records that word-game programs walk in
place) from a file or from bytes, walks their graph with a cursor, answers
queries (a word, the words with a prefix, anagrams with blanks, patterns),
and builds them from a list of words or a word list.
.
The package holds the module for Python 3.")
    # The module is built for this one Python, as Debian builds its modules.
    set(_python ${DICTCONV_PYTHON_VERSION_MAJOR}.${DICTCONV_PYTHON_VERSION_MINOR})
    math(EXPR _python_next "${DICTCONV_PYTHON_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "${_library_depends}, python3 (>= ${_python}~), python3 (<< ${DICTCONV_PYTHON_VERSION_MAJOR}.${_python_next})")
  endif()
endif()

set(CPACK_PACKAGE_NAME dictconv)
set(CPACK_PACKAGE_VENDOR "Dictionary Converter developers")
set(CPACK_PACKAGE_CONTACT "${DICTCONV_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts word lists into .DAW dictionary files")
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-windows-x86_64)
else()
  # No summary of the whole: each Debian package has its own, the first
  # line of its description (CPack would put a common one in front).
  set(CPACK_GENERATOR DEB)
endif()

# ---- Debian packages: their common control fields ----
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL)
foreach(group IN LISTS DICTCONV_DEBIAN_GROUPS)
  list(APPEND CPACK_COMPONENTS_ALL ${group} ${group}-debian)
endforeach()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DICTCONV_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SOURCE dictconv)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# xz has no time stamp in its header, so the same files give the same bytes.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Added to another project, the tree leaves its packages (and CPack's files
# at the top of the build) to that project.
if(PROJECT_IS_TOP_LEVEL)
  include(CPack)
endif()
