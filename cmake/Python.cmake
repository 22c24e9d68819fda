# FLZ_BUILD_PYTHON: the Python package flz7xx (src/python), on by default where pybind11 and
# Python's headers are found. Off in sanitizer builds: the interpreter does not load their runtime.
# The system's interpreter first: the package is built for it, its pytest runs the tests, and
# the Debian package installs into its folder.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
set(flz_python_default OFF)
if(NOT FLZ_SANITIZE)
  find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
  if(Python3_FOUND)
    find_package(pybind11 CONFIG QUIET)
    if(pybind11_FOUND)
      set(flz_python_default ON)
    endif()
  endif()
endif()
option(FLZ_BUILD_PYTHON "Build the Python package flz7xx (needs pybind11 and Python 3 headers)" ${flz_python_default})
if(FLZ_BUILD_PYTHON)
  find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module)
  find_package(pybind11 CONFIG REQUIRED)
  # The module is a shared object: the static libraries it takes in must be position-independent
  # (those that link Qt already are; a plain one would not be).
  set_target_properties(flz_ctl flz_snapshot flz_registers flz_protocol flz_wire flz_link flz_simulated_boards flz_common
    PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_subdirectory(src/python)
endif()
