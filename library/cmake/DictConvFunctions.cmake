# dictconv_add_dictionary(<target> WORD_LIST <file> OUTPUT <file> [LETTERS <letters>])
#
# Builds the dictionary OUTPUT from the word list WORD_LIST with makedawg, as
# a step of the build: the target <target> (built by default) makes it, and
# it is made again whenever the word list changes. A relative WORD_LIST is
# taken from the current source folder, a relative OUTPUT from the current
# build folder. With LETTERS only the words made of those letters are kept,
# the letters given as makedawg's --letters takes them.
# The target's DICTCONV_DICTIONARY property holds the dictionary's full name.
#
# makedawg is DictConv::makedawg: the installed tool, imported by
# find_package(DictConv), or the tool built in the same tree when the
# project adds it with add_subdirectory.
function(dictconv_add_dictionary target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WORD_LIST;OUTPUT;LETTERS" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "dictconv_add_dictionary: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_WORD_LIST OR NOT arg_OUTPUT)
    message(FATAL_ERROR "dictconv_add_dictionary: WORD_LIST and OUTPUT are needed")
  endif()
  if(NOT TARGET DictConv::makedawg)
    message(FATAL_ERROR "dictconv_add_dictionary: makedawg (DictConv::makedawg) is not installed; "
                        "install the package dictconv-tools")
  endif()
  cmake_path(ABSOLUTE_PATH arg_WORD_LIST BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
             OUTPUT_VARIABLE word_list)
  cmake_path(ABSOLUTE_PATH arg_OUTPUT BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE
             OUTPUT_VARIABLE output)
  set(letters)
  if(DEFINED arg_LETTERS)
    set(letters --letters=${arg_LETTERS})
  endif()
  cmake_path(GET output PARENT_PATH output_dir)
  cmake_path(GET output FILENAME output_name)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND DictConv::makedawg -q ${letters} ${word_list} ${output}
    DEPENDS ${word_list} DictConv::makedawg
    COMMENT "Building dictionary ${output_name}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
  set_target_properties(${target} PROPERTIES DICTCONV_DICTIONARY ${output})
endfunction()
