# Fails when a source under src/<layer>/ includes a header of a higher layer, or when a screen folder
# (src/screens/<folder>/) includes a header of another screen folder: screens reach each other only
# through the page route and the openers at src/screens/, which include no screen folder either.
# Run as: cmake -DPOS_SOURCE_DIR=<root> -P check_layer_includes.cmake
include(${CMAKE_CURRENT_LIST_DIR}/PosLayers.cmake)

# The includes of another screen folder still allowed, as "<source> includes <header>", each with
# its reason; none today.
set(POS_SCREEN_INCLUDES_ALLOWED)

set(failures "")
foreach(layer IN LISTS POS_LAYERS)
  list(FIND POS_LAYERS ${layer} own)
  file(GLOB_RECURSE files ${POS_SOURCE_DIR}/src/${layer}/*.h ${POS_SOURCE_DIR}/src/${layer}/*.cpp)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel ${POS_SOURCE_DIR} ${file})
    # The screen folder of the source; "" for the shared files at src/screens/ itself.
    set(ownFolder "")
    if(rel MATCHES "^src/screens/([a-z_]+)/")
      set(ownFolder "${CMAKE_MATCH_1}")
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(STRIP "${line}" line)
      string(REGEX REPLACE "^#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX REPLACE "/.*" "" target "${header}")
      list(FIND POS_LAYERS ${target} other)
      if(other GREATER own)
        list(APPEND failures "${rel} (${layer}) includes a ${target} header: ${line}")
      elseif(layer STREQUAL "screens" AND header MATCHES "^screens/([a-z_]+)/")
        set(folder "${CMAKE_MATCH_1}")
        if(NOT folder STREQUAL ownFolder)
          list(FIND POS_SCREEN_INCLUDES_ALLOWED "${rel} includes ${header}" allowed)
          if(allowed LESS 0)
            if(ownFolder)
              list(APPEND failures "${rel} (screen ${ownFolder}) includes a header of the screen ${folder}: ${line}")
            else()
              list(APPEND failures "${rel} (shared by the screens) includes a header of the screen ${folder}: ${line}")
            endif()
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Includes of a higher layer or of another screen:\n${text}")
endif()
message(STATUS "No source includes a header of a higher layer or of another screen")
