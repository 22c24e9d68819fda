# Fails when a test of this build lacks its time-out or does not carry exactly the labels its
# program must carry: a test without a label is skipped by `ctest -L`, and one without a
# time-out waits ctest's default 1500 s when it hangs.
# Run as: cmake -DCTEST=<ctest> -DBUILD_DIR=<dir> -P check_test_properties.cmake

# The labels of each test program (or of a test that is no test program), separated by spaces,
# written out here a second time so that a label lost from a CMakeLists.txt is noticed: the
# folder's label on every test, "window" on the window's, "e2e" on every one that talks to the
# simulated board. A new test program needs its line here.
set(expected_labels
  "test_common=common"
  "test_link=link"
  "test_protocol=protocol"
  "test_registers=registers"
  "test_register_tables=registers"
  "test_snapshot=snapshot"
  "test_timeline=timeline"
  "test_timeline_view=timeline widgets"
  "test_widgets=widgets"
  "test_logview=logview"
  "test_board_sim=e2e"
  "test_system_e2e=e2e"
  "test_window_shell=window"
  "test_window_connection=e2e window"
  "test_window_chips=e2e window"
  "test_window_registers=e2e window"
  "test_window_timeline=e2e window"
  "test_window_keyboard=e2e window"
  "test_window_board=e2e window"
  "test_window_session=e2e window"
  "test_ctl=ctl"
  "test_ctl_e2e=ctl"
  "flz7xx_python=python"
  "install_tree=install"
  "install_package=install"
  "install_udev_rule=install"
  "TestProperties.EveryTestHasLabelsAndATimeOut=meta")

function(expected_labels_of key out)
  set(found "")
  set(known FALSE)
  foreach(entry IN LISTS expected_labels)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} name)
    if(name STREQUAL key)
      math(EXPR from "${eq} + 1")
      string(SUBSTRING "${entry}" ${from} -1 found)
      string(REPLACE " " ";" found "${found}")
      set(known TRUE)
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
  set(${out}_KNOWN ${known} PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${CTEST}" --show-only=json-v1 WORKING_DIRECTORY "${BUILD_DIR}"
  OUTPUT_VARIABLE json RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed: ${status}")
endif()
string(JSON count LENGTH "${json}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "no tests listed")
endif()
math(EXPR last "${count} - 1")
set(missing "")
set(wrong "")
foreach(i RANGE ${last})
  # One parse of the whole listing per test; the questions go to the small object.
  string(JSON test GET "${json}" tests ${i})
  string(JSON name GET "${test}" name)
  set(labels "")
  set(has_timeout FALSE)
  string(JSON nprops ERROR_VARIABLE no_props LENGTH "${test}" properties)
  if(NOT no_props AND nprops GREATER 0)
    math(EXPR plast "${nprops} - 1")
    foreach(j RANGE ${plast})
      string(JSON pname GET "${test}" properties ${j} name)
      if(pname STREQUAL "LABELS")
        string(JSON nlabels LENGTH "${test}" properties ${j} value)
        if(nlabels GREATER 0)
          math(EXPR llast "${nlabels} - 1")
          foreach(k RANGE ${llast})
            string(JSON label GET "${test}" properties ${j} value ${k})
            list(APPEND labels "${label}")
          endforeach()
        endif()
      elseif(pname STREQUAL "TIMEOUT")
        set(has_timeout TRUE)
      endif()
    endforeach()
  endif()
  if(NOT labels OR NOT has_timeout)
    list(JOIN labels "," have)
    list(APPEND missing "${name} (labels: '${have}', time-out: ${has_timeout})")
  endif()

  # A discovered GoogleTest test is known by its program, any other test by its name.
  expected_labels_of("${name}" expected)
  set(key "${name}")
  if(NOT expected_KNOWN)
    string(JSON program ERROR_VARIABLE no_command GET "${test}" command 0)
    if(NOT no_command)
      get_filename_component(key "${program}" NAME_WE)
      expected_labels_of("${key}" expected)
    endif()
  endif()
  list(SORT labels)
  list(SORT expected)
  if(NOT expected_KNOWN)
    list(APPEND wrong "${name}: its program ${key} has no entry in the expected labels of ${CMAKE_CURRENT_LIST_FILE}")
  elseif(NOT labels STREQUAL expected)
    list(JOIN labels "," have)
    list(JOIN expected "," want)
    list(APPEND wrong "${name}: labels '${have}', expected '${want}'")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "tests without labels or time-out:\n  ${text}")
endif()
if(wrong)
  list(LENGTH wrong nwrong)
  list(SUBLIST wrong 0 20 shown)
  list(JOIN shown "\n  " text)
  message(FATAL_ERROR "${nwrong} tests without exactly their labels (the first 20):\n  ${text}")
endif()
message(STATUS "${count} tests, each with exactly its labels and a time-out")
