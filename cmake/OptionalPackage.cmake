# tallyscope_find_posix_package(PREFIX MODULE RESULT)
# Looks for MODULE through pkg-config on systems other than Windows, where the stand-in's optional
# parts (audio files, the shell) are built. Defines the imported target PkgConfig::PREFIX and sets
# RESULT to ON when found, OFF otherwise.
function(tallyscope_find_posix_package prefix module result)
  set(found OFF)
  if(NOT WIN32)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
      if(${prefix}_FOUND)
        set(found ON)
      endif()
    endif()
  endif()
  set(${result} ${found} PARENT_SCOPE)
endfunction()
