# moc reads every header it finds on the include path, for the macros and classes it meets. The
# compiler's own folders (the C and C++ libraries, and what else lies beside them) declare nothing
# it needs, yet reading them took two thirds of its time, a tenth of a cold build; left out, moc
# writes the same files (compared for every one of the build). Unix shells only.
function(pos_light_moc)
  if(NOT CMAKE_HOST_UNIX OR NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(POS_MOC_REAL Qt6::moc LOCATION)
  set(cases "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    list(APPEND cases "-I${dir}")
  endforeach()
  if(NOT cases)
    return()
  endif()
  list(JOIN cases "|" POS_MOC_DROPPED_CASES)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pos_moc.sh.in ${PROJECT_BINARY_DIR}/pos_moc @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                  WORLD_EXECUTE)
  pos_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/pos_moc)
    endif()
  endforeach()
endfunction()

# Every target defined in `dir` and the folders below it.
function(pos_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    pos_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
