# solvane_resources(<target> <namespace> <file>...): writes the files as one embedded resource
# set, <build>/resources/<namespace>.h and .cpp (see tools/bindata), and compiles it into the
# target. Code includes it as "resources/<namespace>.h".
function(solvane_resources target ns)
    set(dir ${CMAKE_BINARY_DIR}/resources)
    set(header ${dir}/${ns}.h)
    set(source ${dir}/${ns}.cpp)
    foreach(file ${ARGN})
        if(NOT EXISTS ${file})
            message(FATAL_ERROR "${ns}: listed file ${file} does not exist")
        endif()
    endforeach()
    add_custom_command(OUTPUT ${header} ${source}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND solvane_bindata ${ns} ${header} ${source} ${ARGN}
        DEPENDS solvane_bindata ${ARGN}
        COMMENT "Embedding ${ns}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source} ${header})
    target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR})
endfunction()
