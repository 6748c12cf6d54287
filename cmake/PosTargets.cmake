# Helpers that keep every layer's target alike: one static library per folder, one test
# executable per test folder, unity builds.
include(${CMAKE_CURRENT_LIST_DIR}/PosLayers.cmake)

# Several sources compile as one unit; file-local names must therefore be unique per target. Each
# unit parses the Qt, QCoro and JSON headers once: 16 sources a unit cost about a sixth less
# processor time than 8 over the screens; 32 save little more and need 1.4 GB a unit.
set(POS_UNITY_BATCH 32 CACHE STRING "Sources per unity unit (0 turns unity builds off)")

# No precompiled headers: measured with unity units, a library unit gains nothing from a shared
# header (the JSON library alone makes one of 110 MB, as slow to load as to parse), a test unit
# about 7 %, and a precompiled header differs between clones, so that ccache could not reuse the
# test units of another clone.

# QtTest defines each target's source and build folders (for QFINDTESTDATA, which no test uses);
# as absolute paths they would keep ccache from reusing a test unit built in another clone.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

function(pos_unity target)
  if(POS_UNITY_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${POS_UNITY_BATCH})
  endif()
endfunction()

# The index of a layer in POS_LAYERS, or -1.
function(pos_layer_index layer out)
  list(FIND POS_LAYERS "${layer}" index)
  set(${out} ${index} PARENT_SCOPE)
endfunction()

# Fails configuring when `target` (of layer index `own`) is given a dependency of a higher layer, or
# a dependency that is neither a known target nor an imported one (usually a higher layer that is
# not defined yet, or a misspelt name).
function(pos_check_deps target own)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "::" OR dep MATCHES "^\\$<")
      continue()
    endif()
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${target} links ${dep}, which is no target defined before it: a higher layer?")
    endif()
    get_target_property(depLayer ${dep} POS_LAYER)
    if(depLayer AND depLayer GREATER own)
      list(GET POS_LAYERS ${own} ownName)
      list(GET POS_LAYERS ${depLayer} depName)
      message(FATAL_ERROR "${target} (layer ${ownName}) links ${dep} of the higher layer ${depName}")
    endif()
  endforeach()
endfunction()

# pos_add_library(<name> SOURCES ... DEPS ...)
# The layer is the folder's first component under src/.
function(pos_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${rel}")
  pos_layer_index("${layer}" own)
  if(own LESS 0)
    message(FATAL_ERROR "${name}: src/${layer} is not a layer of cmake/PosLayers.cmake")
  endif()
  pos_check_deps(${name} ${own} ${ARG_DEPS})

  add_library(${name} STATIC ${ARG_SOURCES})
  set_property(TARGET ${name} PROPERTY POS_LAYER ${own})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  pos_unity(${name})
endfunction()

# Adds every folder of POS_LAYERS that exists below the current one, in layer order.
macro(pos_add_layers)
  foreach(pos_dir IN LISTS POS_LAYERS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${pos_dir}/CMakeLists.txt)
      add_subdirectory(${pos_dir})
    endif()
  endforeach()
endmacro()

# pos_add_test_suite(<name> SOURCES ... DEPS ... [SERIAL])
# Every test class in the sources registers itself with POS_TEST(Class); CTest runs each class as
# its own test, so a failure names the class. SERIAL suites load the machine (crash and fault runs)
# and run alone, so that parallel runs stay deterministic on two cores.
function(pos_add_test_suite name)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE pos_test_support ${ARG_DEPS})
  pos_unity(${name})
  foreach(src IN LISTS ARG_SOURCES)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${src} lines REGEX "^POS_TEST\\(")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^POS_TEST\\(([A-Za-z0-9_]+)\\).*" "\\1" cls "${line}")
      add_test(NAME ${name}.${cls} COMMAND ${name} ${cls})
      set_tests_properties(${name}.${cls} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Asia/Baghdad;LC_ALL=C.UTF-8"
        TIMEOUT 300)
      if(ARG_SERIAL)
        set_tests_properties(${name}.${cls} PROPERTIES RUN_SERIAL TRUE)
      endif()
    endforeach()
  endforeach()
endfunction()

# pos_add_test_library(<name> SOURCES ... DEPS ...)
# Fixtures that several test suites share, compiled once.
function(pos_add_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC pos_test_support ${ARG_DEPS})
  pos_unity(${name})
endfunction()
