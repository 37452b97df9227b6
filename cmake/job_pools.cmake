# Sizes the build's parallel compiles and links by the memory free when the
# tree is configured as well as by the cores. A compile of a sanitizer build
# holds up to 0.8 GB (a few units over 2 GB), one of a release build
# 0.4-0.6 GB, and the build tool runs one a core and more: on a machine whose
# memory other work holds, that brings the out-of-memory killer to a
# compiler. Every configure reads the memory again (scripts/test, scripts/run
# and scripts/fuzz configure each time they build).
#
#   tovu_size_job_pools(<MiB a compile holds> <MiB a link holds>)
function(tovu_size_job_pools compile_mib link_mib)
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  set(free_mib "")
  if(EXISTS /proc/meminfo)
    # MemAvailable counts the page cache the kernel gives back; the free
    # memory alone would starve a machine that has just read a lot.
    file(STRINGS /proc/meminfo available REGEX "^MemAvailable:")
    string(REGEX MATCH "[0-9]+" available_kib "${available}")
    if(available_kib)
      math(EXPR free_mib "${available_kib} / 1024")
    endif()
  endif()
  if(free_mib STREQUAL "")
    cmake_host_system_information(RESULT free_mib QUERY AVAILABLE_PHYSICAL_MEMORY)
  endif()
  math(EXPR compile_jobs "${free_mib} / ${compile_mib}")
  math(EXPR link_jobs "${free_mib} / ${link_mib}")
  foreach(pool compile link)
    if(${pool}_jobs GREATER cores)
      set(${pool}_jobs ${cores})
    endif()
    if(${pool}_jobs LESS 1)
      set(${pool}_jobs 1)
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY JOB_POOLS tovu_compile=${compile_jobs} tovu_link=${link_jobs})
  set(CMAKE_JOB_POOL_COMPILE tovu_compile PARENT_SCOPE)
  set(CMAKE_JOB_POOL_LINK tovu_link PARENT_SCOPE)
  message(STATUS "Parallel jobs: ${compile_jobs} compiles, ${link_jobs} links (${cores} cores, ${free_mib} MiB free)")
endfunction()
