# Warnings are errors for the project's own targets (not for third-party headers).
function(getsorenta_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Werror)
endfunction()
