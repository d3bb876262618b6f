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

# The vector units that the engine's hot loops are also compiled for, chosen at run time:
# all of them, one alone (avx2, avx512f) or none. Narrowing the choice runs one version, so
# that the golden test can check each version's bits.
set(SOLVANE_DISPATCH all CACHE STRING "Vector versions of the hot loops: all, avx2, avx512f or none")
set_property(CACHE SOLVANE_DISPATCH PROPERTY STRINGS all avx2 avx512f none)
if(NOT SOLVANE_DISPATCH MATCHES "^(all|avx2|avx512f|none)$")
    message(FATAL_ERROR "SOLVANE_DISPATCH must be all, avx2, avx512f or none, not ${SOLVANE_DISPATCH}")
endif()
if(NOT SOLVANE_DISPATCH STREQUAL "all")
    string(TOUPPER ${SOLVANE_DISPATCH} dispatch)
    add_compile_definitions(SOLVANE_DISPATCH_${dispatch})
endif()
