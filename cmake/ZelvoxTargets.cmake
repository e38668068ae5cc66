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

# zelvox_test_folder(<folder>): one test program per folder of tests/.
function(zelvox_test_folder folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE zelvox_test_support zelvox_${folder})
  target_compile_definitions(${target} PRIVATE
    ZELVOX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data"
    ZELVOX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Long sweeps run as ctest entries of their own (tests/CMakeLists.txt),
  # started first, and are left out of the discovered ones.
  set(discovery_filter "*")
  if(folder STREQUAL "app")
    set(discovery_filter "-DialogNumberFieldsTest.EveryNumericFieldBoundsTheLargestNumbers")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    TEST_FILTER ${discovery_filter}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ZELVOX_TEST_TIMEOUT})
endfunction()
