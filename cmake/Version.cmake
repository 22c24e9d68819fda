# FLZ_VERSION_TEXT: the project version, and the git commit when built from this project's own
# checkout ("0.1.0 (git 1a2b3c4)"); the version alone otherwise.
set(FLZ_GIT_COMMIT "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE flz_git_top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE flz_git_status ERROR_QUIET)
  # Only this project's own checkout: a source tarball unpacked inside another repository is not one.
  if(flz_git_status EQUAL 0 AND flz_git_top)
    file(REAL_PATH "${flz_git_top}" flz_git_top)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" flz_source_real)
    if(flz_git_top STREQUAL flz_source_real)
      execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE FLZ_GIT_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      # A new commit configures again, so the commit shown is the one built.
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE flz_git_head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE flz_git_ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      set(flz_git_watch "${flz_git_head}")
      if(flz_git_ref)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path "${flz_git_ref}"
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE flz_git_ref_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        list(APPEND flz_git_watch "${flz_git_ref_file}")
      endif()
      foreach(f IN LISTS flz_git_watch)
        if(NOT IS_ABSOLUTE "${f}")
          set(f "${PROJECT_SOURCE_DIR}/${f}")
        endif()
        if(EXISTS "${f}")
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${f}")
        endif()
      endforeach()
    endif()
  endif()
endif()
if(FLZ_GIT_COMMIT)
  set(FLZ_VERSION_TEXT "${PROJECT_VERSION} (git ${FLZ_GIT_COMMIT})")
else()
  set(FLZ_VERSION_TEXT "${PROJECT_VERSION}")
endif()
