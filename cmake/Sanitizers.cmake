# One switch for the whole tree, so every library and test is built the same way.
if(FLZ_SANITIZE)
  message(STATUS "Building with -fsanitize=${FLZ_SANITIZE}")
  add_compile_options(-fsanitize=${FLZ_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${FLZ_SANITIZE})
  if(FLZ_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
