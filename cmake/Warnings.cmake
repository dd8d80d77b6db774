# Warnings for our own targets only (generated and third-party code stays quiet).
function(nimbar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
