# One switch for the whole tree, so every library and test is built the same way.
if(FLZ_SANITIZE)
  message(STATUS "Building with -fsanitize=${FLZ_SANITIZE}")
  # The sanitizer trees exist to run the tests under the checkers: -O1 (what the sanitizers'
  # own documentation recommends) and line tables only (-g1: every report still names file and
  # line) halve their compile time against the release build's -O2 -g. The fuzz build keeps -O2:
  # there the inputs per second count.
  if(FLZ_BUILD_FUZZ)
    set(flz_sanitizer_debug -g)
  else()
    set(flz_sanitizer_debug -g1)
    foreach(config RELWITHDEBINFO RELEASE)
      string(REGEX REPLACE "-O[0-9s]" "-O1" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
    endforeach()
    # Unity builds: each target's sources compiled a batch at a time, so the Qt, GoogleTest and
    # spdlog headers are parsed and their templates instantiated once per batch instead of once
    # per file. The plain build keeps one object per file, so a header that forgets an include
    # still fails there.
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
    # A test fixture in an anonymous namespace is fine in its own file; GCC only warns about it
    # once the file is included into a batch.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_compile_options(-Wno-subobject-linkage)
    endif()
  endif()
  add_compile_options(-fsanitize=${FLZ_SANITIZE} -fno-omit-frame-pointer ${flz_sanitizer_debug})
  add_link_options(-fsanitize=${FLZ_SANITIZE})
  if(FLZ_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
