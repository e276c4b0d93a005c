# The project's own targets warn loudly (not third-party headers). The project's scripts turn
# GETSORENTA_WERROR on so that a warning fails their builds; a packager's build need not.
option(GETSORENTA_WERROR "Treat warnings as errors" OFF)

function(getsorenta_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(GETSORENTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O3 warns of overlapping memcpy inside libstdc++'s inlined string concatenation
  # (GCC bug 105329), a false alarm in code that only appends strings.
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>:-Wno-restrict>)
endfunction()
