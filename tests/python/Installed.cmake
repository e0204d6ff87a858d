# Installs the library and the Python package into a fresh prefix, as
# "cmake --install --prefix" does for a user, and imports the package from
# there with nothing else to find the library by: the module must find the
# prefix's libdictconv through its own run path.
#   cmake -DBUILD=<build tree> -DPREFIX=<folder> -DPYTHON=<python> -DPYTHON_DIR=<below the prefix> -P Installed.cmake
file(REMOVE_RECURSE ${PREFIX})
foreach(component library python)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component ${component}
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "cmake --install --component ${component} failed")
  endif()
endforeach()
set(check [=[
import os, sys, tempfile
prefix = os.path.realpath(sys.argv[1])
import dictconv
assert os.path.realpath(dictconv.__file__).startswith(prefix + os.sep), dictconv.__file__
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "words.DAW")
    stats = dictconv.build_file(["dog", "cats", "cat"], path)
    with dictconv.Dictionary.open(path) as d:
        assert list(d) == ["cat", "cats", "dog"], list(d)
with open("/proc/self/maps") as maps:
    libraries = {line.split()[-1] for line in maps if "libdictconv" in line}
assert libraries and all(os.path.realpath(l).startswith(prefix + os.sep) for l in libraries), libraries
print("dictconv", dictconv.__version__, "imported from", os.path.dirname(dictconv.__file__), "with", *libraries)
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH PYTHONPATH=${PREFIX}/${PYTHON_DIR}
                        ${PYTHON} -c "${check}" ${PREFIX}
                WORKING_DIRECTORY / RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the package installed into ${PREFIX} does not import and work")
endif()
