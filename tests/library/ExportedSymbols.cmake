# Fails unless every symbol the shared library exports is of the dictconv
# namespace (its functions, classes, their vtables and type information) and
# none of the internal namespaces nested in it,
# besides, unless ONLY_DICTCONV is true, the standard library's templates and
# inline statics that the compiler keeps visible (weak and unique symbols of
# std::), which a linker's version script can hide.
#   cmake -DNM=nm -DLIBRARY=libdictconv.so [-DONLY_DICTCONV=1] -P ExportedSymbols.cmake
execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY} RESULT_VARIABLE result OUTPUT_VARIABLE symbols)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(public 0)
set(strays)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.*)$")
    continue()
  endif()
  set(type ${CMAKE_MATCH_1})
  set(name "${CMAKE_MATCH_2}")
  if(name MATCHES "dictconv::(builder|reader|common|platform|cli|window)::")
    # The internals share the root namespace but stay inside.
    list(APPEND strays "${type} ${name}")
  elseif(name MATCHES "dictconv::")
    math(EXPR public "${public} + 1")
  elseif(ONLY_DICTCONV OR NOT (type MATCHES "^[WVu]$" AND name MATCHES "std::"))
    list(APPEND strays "${type} ${name}")
  endif()
endforeach()
if(strays)
  list(JOIN strays "\n  " shown)
  message(FATAL_ERROR "${LIBRARY} exports symbols outside its API in dictconv::\n  ${shown}")
endif()
if(public EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} exports no dictconv:: symbol")
endif()
