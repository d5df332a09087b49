# Run by ctest before the tests: writes a ctest file that runs each GoogleTest suite of an executable (those that
# `filter` selects) as one test, in the suite's own process.
function(pallimor_write_suite_tests executable filter working_dir timeout tests_file)
  execute_process(COMMAND "${executable}" --gtest_list_tests "--gtest_filter=${filter}"
    WORKING_DIRECTORY "${working_dir}" TIMEOUT 60 OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${executable} failed (${result}):\n${listing}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  foreach(line IN LISTS lines)
    # A suite's line is its name and a dot, maybe followed by a comment naming its type parameter; its tests'
    # lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND content
        "add_test([==[${suite}]==] [==[${executable}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${timeout}"
        " WORKING_DIRECTORY [==[${working_dir}]==])\n")
    endif()
  endforeach()
  file(WRITE "${tests_file}" "${content}")
endfunction()
