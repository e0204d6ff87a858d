# Builds and runs the consumer project against the library, one way per
# MODE, with cmake -P:
#   install       installs the build tree BUILD_DIR into WORK_DIR/prefix
#   package       the consumer through find_package from that prefix; then
#                 its word list changed, touched, and left alone, and the
#                 dictionary remade or not as each asks
#   subdirectory  the consumer through add_subdirectory(SOURCE_DIR)
#   pkgconfig     PkgConfig.cpp compiled with pkg-config's flags alone
#   notools       the library and its development files installed without
#                 the tools: the consumer's dictconv_add_dictionary stops its
#                 configuration and names the package that holds makedawg
# GENERATOR, CXX, CXX_FLAGS and LINKER_FLAGS are the main build's (the
# sanitizers' flags among them); LIBDIR and BINDIR are its
# CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_BINDIR, MAKEDAWG its makedawg.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
set(consumer_source ${SOURCE_DIR}/tests/library/consumer/project)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${result}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_output expected)
  run(${ARGN})
  if(NOT out STREQUAL expected)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} printed\n${out}\ninstead of\n${expected}")
  endif()
endfunction()

# Configures and builds the consumer in dir, with its word list in dir; with
# letters, also the dictionary of the words made of them, where makedawg
# keeps letters.
function(build_consumer dir mode makedawg)
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/words.txt "cat\ncats\ndog\nDogs\n")
  execute_process(COMMAND ${makedawg} --help OUTPUT_VARIABLE help ERROR_QUIET)
  set(letters "")
  if(help MATCHES "--letters")
    set(letters act)
  endif()
  run(${CMAKE_COMMAND} -S ${consumer_source} -B ${dir}/build -G ${GENERATOR} -DCONSUMER_LETTERS=${letters}
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${CXX_FLAGS}
      -DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS} -DCMAKE_SHARED_LINKER_FLAGS=${LINKER_FLAGS}
      -DCMAKE_PREFIX_PATH=${prefix} -DCONSUMER_MODE=${mode} -DDICTCONV_SOURCE_DIR=${SOURCE_DIR}
      -DCONSUMER_WORD_LIST=${dir}/words.txt -DCONSUMER_README=${SOURCE_DIR}/README.md)
  run(${CMAKE_COMMAND} --build ${dir}/build)
  # What the consumer prints for "cat Cow" but its last line, the version.
  file(READ ${SOURCE_DIR}/tests/library/consumer/ConsumerOutput.txt printed)
  expect_output("${printed}version 1.0.0\n" ${dir}/build/consumer cat Cow)
  expect_output("cat\ncats\n" ${dir}/build/rackwords ${dir}/build/dictionaries/words.DAW tca?)
  if(letters)
    expect_output("cat\n" ${dir}/build/rackwords ${dir}/build/dictionaries/letters.DAW tca?)
  endif()
endfunction()

# Builds the consumer again; remade tells whether its dictionary must be.
function(rebuild dir remade)
  run(${CMAKE_COMMAND} --build ${dir}/build)
  string(FIND "${out}" "Building dictionary words.DAW" at)
  if(remade AND at EQUAL -1)
    message(FATAL_ERROR "The dictionary was not remade:\n${out}")
  elseif(NOT remade AND NOT at EQUAL -1)
    message(FATAL_ERROR "The dictionary was remade with nothing changed:\n${out}")
  endif()
endfunction()

if(MODE STREQUAL "install")
  file(REMOVE_RECURSE ${prefix})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
elseif(MODE STREQUAL "package")
  # A version of another major number is not this one.
  set(versions ${WORK_DIR}/versions)
  file(REMOVE_RECURSE ${versions})
  file(WRITE ${versions}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(Versions LANGUAGES CXX)
foreach(other 0.9 2.0)
  find_package(DictConv ${other} QUIET)
  if(DictConv_FOUND)
    message(FATAL_ERROR "find_package(DictConv ${other}) took version ${DictConv_VERSION}")
  endif()
endforeach()
find_package(DictConv 1.0 REQUIRED)
]=])
  # A language, so that find_package also looks in lib/<architecture>, where
  # a Debian build installs the package.
  run(${CMAKE_COMMAND} -S ${versions} -B ${versions}/build -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX})

  set(dir ${WORK_DIR}/package)
  build_consumer(${dir} package ${prefix}/${BINDIR}/makedawg)
  rebuild(${dir} FALSE)
  file(APPEND ${dir}/words.txt "cow\n")
  rebuild(${dir} TRUE)
  expect_output("cat\ncats\ncow\ndog\ndogs\nhas Cow: yes\nwords: 5\nnumber of dogs: 4\nword 1: cats\nfrom ca to dog: cat cats cow\nafter cat: cats cow dog dogs\nbuilt yak zebra\nversion 1.0.0\n" ${dir}/build/consumer Cow)
  file(TOUCH ${dir}/words.txt)
  rebuild(${dir} TRUE)

  # The development files' documentation: the library's guide, and the
  # README's example as a project that builds, in C++17, as it comes.
  file(GLOB docs ${prefix}/share/doc/*/library.md)
  file(GLOB examples ${prefix}/share/doc/*/examples/rackwords)
  if(NOT docs OR NOT examples)
    message(FATAL_ERROR "No library.md or examples/rackwords in ${prefix}/share/doc")
  endif()
  set(example ${WORK_DIR}/example)
  file(REMOVE_RECURSE ${example})
  file(COPY ${examples} DESTINATION ${example})
  run(${CMAKE_COMMAND} -S ${example}/rackwords -B ${example}/build -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_STANDARD=17 -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${CXX_FLAGS}
      -DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS} -DCMAKE_PREFIX_PATH=${prefix})
  run(${CMAKE_COMMAND} --build ${example}/build)
  expect_output("act\ncat\ncats\ntaco\n" ${example}/build/rackwords ${example}/build/words.DAW tca?)
elseif(MODE STREQUAL "subdirectory")
  build_consumer(${WORK_DIR}/subdirectory subdirectory ${MAKEDAWG})
elseif(MODE STREQUAL "pkgconfig")
  set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
  run(${PKG_CONFIG} --cflags --libs dictconv)
  separate_arguments(flags UNIX_COMMAND "${out}")
  separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
  set(program ${WORK_DIR}/pkgconfig/pkgconfig)
  file(MAKE_DIRECTORY ${WORK_DIR}/pkgconfig)
  run(${CXX} -std=c++17 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror ${extra}
      ${consumer_source}/PkgConfig.cpp -o ${program} ${flags} -Wl,-rpath,${prefix}/${LIBDIR})
  expect_output("yes 1.0.0\n" ${program})
elseif(MODE STREQUAL "notools")
  set(partial ${WORK_DIR}/prefix-without-tools)
  file(REMOVE_RECURSE ${partial})
  foreach(component library development)
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${partial} --component ${component})
  endforeach()
  set(dir ${WORK_DIR}/notools)
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/words.txt "cat\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer_source} -B ${dir}/build -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${partial} -DCONSUMER_MODE=package
                          -DCONSUMER_WORD_LIST=${dir}/words.txt -DCONSUMER_README=${SOURCE_DIR}/README.md
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " said "${err}")
  if(result EQUAL 0)
    message(FATAL_ERROR "The consumer configured without makedawg:\n${out}")
  elseif(NOT said MATCHES "dictconv_add_dictionary: makedawg \\(DictConv::makedawg\\) is not installed; install the package dictconv-tools")
    message(FATAL_ERROR "Without makedawg the consumer failed otherwise:\n${err}")
  endif()
else()
  message(FATAL_ERROR "Unknown MODE ${MODE}")
endif()
