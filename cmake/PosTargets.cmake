# Helpers that keep every layer's target alike: one static library per folder,
# one test executable per test folder, shared precompiled headers.

set(POS_PCH_HEADERS
  <QtCore/QtCore>
  <QtNetwork/QNetworkAccessManager>
  <QtNetwork/QNetworkReply>
  <nlohmann/json.hpp>
  <QCoroTask>
  <memory> <optional> <functional> <vector> <string>)

# pos_add_library(<name> SOURCES ... DEPS ...)
function(pos_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${POS_PCH_HEADERS})
endfunction()

# Layers are added in dependency order; a layer folder that does not exist yet is skipped.
macro(pos_layer dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# pos_add_test_suite(<name> SOURCES ... DEPS ...)
# Every test class in the sources registers itself with POS_TEST(Class); CTest runs each class as
# its own test, so a failure names the class.
function(pos_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE pos_test_support ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${POS_PCH_HEADERS} <QtTest/QtTest>)
  foreach(src IN LISTS ARG_SOURCES)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${src} lines REGEX "^POS_TEST\\(")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^POS_TEST\\(([A-Za-z0-9_]+)\\).*" "\\1" cls "${line}")
      add_test(NAME ${name}.${cls} COMMAND ${name} ${cls})
      set_tests_properties(${name}.${cls} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Asia/Baghdad;LC_ALL=C.UTF-8"
        TIMEOUT 300)
    endforeach()
  endforeach()
endfunction()
