# One static library per layer, with its sources listed by name. A layer links only the layers
# beneath it (engine, guard <- update, processor <- appkit, sky <- editor <- plug-in), so code that
# reaches upward fails to build or to link instead of quietly working.
function(solvane_layer name)
    cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
    list(TRANSFORM L_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    foreach(src ${L_SOURCES})
        if(NOT EXISTS ${src})
            message(FATAL_ERROR "${name}: listed source ${src} does not exist")
        endif()
    endforeach()
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LINKS})
    solvane_warnings(${name})
endfunction()

# Adds the listed subfolders; each must exist.
function(solvane_subdirs)
    foreach(dir ${ARGN})
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            message(FATAL_ERROR "missing folder: ${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
        endif()
        add_subdirectory(${dir})
    endforeach()
endfunction()
