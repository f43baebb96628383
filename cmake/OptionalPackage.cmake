# tallyscope_find_posix_package(PREFIX MODULE RESULT)
# Looks for MODULE through pkg-config on systems other than Windows, where the stand-in's optional
# parts (audio files, the shell) are built. Defines the imported target PkgConfig::PREFIX and sets
# RESULT to ON when found, OFF otherwise. When it is not found, PREFIX_MISSING says why, in
# pkg-config's own words where it ran: the package it could not find may be one that MODULE
# requires (sdbus-c++ requires libsystemd), not MODULE itself.
function(tallyscope_find_posix_package prefix module result)
  set(found OFF)
  set(missing "")
  if(WIN32)
    set(missing "not built for Windows")
  else()
    find_package(PkgConfig QUIET)
    if(NOT PkgConfig_FOUND)
      set(missing "pkg-config is not installed (Debian: pkg-config)")
    else()
      pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
      if(${prefix}_FOUND)
        set(found ON)
      else()
        execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --print-errors --exists ${module}
                        ERROR_VARIABLE errors OUTPUT_QUIET)
        string(STRIP "${errors}" errors)
        string(REPLACE "\n" " " errors "${errors}")
        set(missing "pkg-config says: ${errors}")
      endif()
    endif()
  endif()
  set(${result} ${found} PARENT_SCOPE)
  set(${prefix}_MISSING "${missing}" PARENT_SCOPE)
endfunction()
