# Deterministic floating point everywhere: SSE2 maths (the x86-64 default, never x87),
# no contraction of a*b+c into FMA, and never -ffast-math.
add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    add_compile_options(-msse2 -mfpmath=sse)
endif()

if(SOLVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for our own targets (JUCE's sources are compiled without them).
function(solvane_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
