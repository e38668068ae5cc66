# zelvox_library(<folder> DEPS <targets...> [EXCLUDE <files...>])
# Builds zelvox_<folder> from every .cpp below <folder>/ (an interface
# library while the folder holds no sources yet).
function(zelvox_library folder)
  cmake_parse_arguments(ZL "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(x ${ZL_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${folder}/${x})
  endforeach()
  set(target zelvox_${folder})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ZL_DEPS})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ZL_DEPS})
  endif()
endfunction()

# zelvox_tests_run_apart(<out-var> <folder>): the filter of the tests of
# test_<folder> that are not run with the others, in ZELVOX_<folder>_RUN_APART
# (a list of test names): those left out ("*" where none is).
function(zelvox_tests_run_apart out folder)
  set(filter "*")
  if(ZELVOX_${folder}_RUN_APART)
    list(JOIN ZELVOX_${folder}_RUN_APART ":" apart)
    set(filter "-${apart}")
  endif()
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# zelvox_whole_shuffled(<folder> <target> SEED <n> COST <seconds> [ONE_IN <n>])
# The test program once more whole, all its tests (but those run apart) in
# one process in the order the seed shuffles them: a test that leans on what
# an earlier one left behind fails here, where each discovered entry runs in
# a fresh process. With ONE_IN, the ordinary run takes a sample of about one
# test in n, shuffled, both drawn from the commit (ZELVOX_SAMPLE_SEED; see
# tests/support/whole_run_sample.h), so that over n commits every test has
# run among others; under ZELVOX_CHECK_ALL (make check-all) all of them run
# in the order SEED gives. Either way the seed the run prints repeats it.
function(zelvox_whole_shuffled folder target)
  cmake_parse_arguments(ZW "" "SEED;COST;ONE_IN" "" ${ARGN})
  zelvox_tests_run_apart(filter ${folder})
  # Tests that run in fresh copies of the program anyway (ZELVOX_WHOLE_RUN_LEAVES_OUT)
  # would only be repeated here.
  if(ZELVOX_WHOLE_RUN_LEAVES_OUT)
    list(JOIN ZELVOX_WHOLE_RUN_LEAVES_OUT ":" leftOut)
    if(filter STREQUAL "*")
      set(filter "*-${leftOut}")
    else()
      set(filter "${filter}:${leftOut}")
    endif()
  endif()
  set(name ${folder}_whole_shuffled_${ZW_SEED})
  add_test(NAME ${name} COMMAND ${target} --gtest_shuffle --gtest_random_seed=${ZW_SEED} --gtest_filter=${filter})
  # The largest program takes 10 to 23 minutes on a loaded machine.
  math(EXPR timeout "${ZELVOX_LONG_TEST_TIMEOUT} * 2")
  set(environment "QT_QPA_PLATFORM=offscreen")
  if(ZW_ONE_IN GREATER 1)
    list(APPEND environment "ZELVOX_WHOLE_RUN_ONE_IN=${ZW_ONE_IN}")
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}" TIMEOUT ${timeout} COST ${ZW_COST})
endfunction()

# zelvox_test_folder(<folder>): one test program per folder of tests/.
function(zelvox_test_folder folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${srcs})
  # Its symbols seen by dladdr, so that a check can name where a failed
  # allocation was made.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE zelvox_test_support zelvox_${folder})
  target_compile_definitions(${target} PRIVATE
    ZELVOX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data"
    ZELVOX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Long sweeps run as ctest entries of their own (tests/CMakeLists.txt),
  # started first, and are left out of the discovered ones.
  zelvox_tests_run_apart(discovery_filter ${folder})
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    TEST_FILTER ${discovery_filter}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ZELVOX_TEST_TIMEOUT})
endfunction()
