# The folders from the bottom up, as the include-order check has them: a library links only
# the libraries of folders beneath its own.
set(VELLUMI_FOLDER_ORDER platform resources foundation dib codecs picture mosaic app app/batch)

# vellumi_library(<folder> [DEPENDS <folder>...] [LIBS <target>...])
# One static library per folder, named vellumi_<folder> (app/batch: vellumi_app_batch), from
# every .cpp in the folder (main.cpp excepted). DEPENDS names the lower folders it may use; a
# folder that does not lie beneath this one stops the configuration.
function(vellumi_library folder)
    cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
    list(FIND VELLUMI_FOLDER_ORDER ${folder} own)
    foreach(dep ${ARG_DEPENDS})
        list(FIND VELLUMI_FOLDER_ORDER ${dep} rank)
        if(own EQUAL -1 OR rank EQUAL -1 OR NOT rank LESS own)
            message(FATAL_ERROR "vellumi_${folder} may not link vellumi_${dep}: ${dep} does not lie beneath ${folder} "
                                "(${VELLUMI_FOLDER_ORDER})")
        endif()
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    string(REPLACE "/" "_" name ${folder})
    set(target vellumi_${name})
    set(deps)
    foreach(dep ${ARG_DEPENDS})
        string(REPLACE "/" "_" dep ${dep})
        list(APPEND deps vellumi_${dep})
    endforeach()
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${deps} ${ARG_LIBS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${deps} ${ARG_LIBS})
    endif()
endfunction()
