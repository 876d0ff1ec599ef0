# Fails on an include that runs upwards: every folder may include only itself and the
# folders beneath it, in this order from the bottom up. Tests of a folder (tests/<folder>)
# stand where their folder stands; bench/, fuzz/ and the program's main (app/main.cpp, which
# starts the command-line tools of app/batch or the windows of app) stand above everything.
# The shared test support (tests/support) serves every test and uses only the platform.
# Product folders never include tests/.
# The platform's rooms stand in the same order: kernel, gdi, user (windows, messages, painting),
# user/dialogs (the dialog manager, templates, controls, message boxes), shell; so the window
# layer never includes the dialog room that is built on it. Likewise app/batch (the command-line
# tools) stands above app: the program's windows never include the tools.
# Qt stays inside the platform: only platform/, the platform's tests and tests/support include
# Qt or the platform's Qt glue (platform/<room>/qt/, platform/user/dialogs/qt/), and no public
# platform header (outside a qt/ folder) includes Qt or names a Qt type.
#   cmake -DSOURCE_DIR=<project> -P check_include_order.cmake
set(layers platform/kernel platform/gdi platform/user platform/user/dialogs platform/shell resources foundation dib
    codecs picture mosaic app app/batch)
list(LENGTH layers top)

# The rank of a path inside the project (its folder's place in the order), or -1 when the
# path lies in no ordered folder.
function(rank_of path out)
    set(rank -1)
    if(path MATCHES "^(bench|fuzz)/" OR path STREQUAL "app/main.cpp")
        set(rank ${top})
    elseif(path MATCHES "^tests/support/")
        list(FIND layers platform/shell rank)
    else()
        # The last layer that matches holds: platform/user/dialogs/ lies inside platform/user/.
        string(REGEX REPLACE "^tests/" "" inner "${path}")
        set(index 0)
        foreach(layer ${layers})
            if(inner MATCHES "^${layer}/")
                set(rank ${index})
            endif()
            math(EXPR index "${index} + 1")
        endforeach()
    endif()
    set(${out} ${rank} PARENT_SCOPE)
endfunction()

set(failures 0)
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(FILTER files EXCLUDE REGEX "^(build|\\.)")
foreach(file ${files})
    rank_of(${file} own)
    if(own EQUAL -1)
        continue()
    endif()
    set(qt_allowed FALSE)
    if(file MATCHES "^(platform|tests/platform|tests/support)/")
        set(qt_allowed TRUE)
    endif()
    set(public_platform_header FALSE)
    if(file MATCHES "^platform/[a-z/]+/[^/]+\\.h$" AND NOT file MATCHES "/qt/")
        set(public_platform_header TRUE)
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*(<Q|\"platform/[a-z/]+/qt/)")
    if(qt_includes AND (NOT qt_allowed OR public_platform_header))
        foreach(line ${qt_includes})
            message("${file}: ${line} (Qt stays inside the platform's glue)")
            math(EXPR failures "${failures} + 1")
        endforeach()
    endif()
    if(public_platform_header)
        file(STRINGS ${SOURCE_DIR}/${file} lines)
        foreach(line ${lines})
            string(REGEX REPLACE "//.*$" "" code "${line}")
            if(code MATCHES "(^|[^A-Za-z0-9_])Q[A-Z][a-z][A-Za-z]*")
                message("${file}: names the Qt type ${CMAKE_MATCH_0} in a public header")
                math(EXPR failures "${failures} + 1")
            endif()
        endforeach()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
        if(NOT included MATCHES "/")
            continue() # a header beside the file
        endif()
        if(included MATCHES "^tests/" AND NOT file MATCHES "^(tests|bench|fuzz)/")
            message("${file}: product code includes the test header ${included}")
            math(EXPR failures "${failures} + 1")
            continue()
        endif()
        if(included MATCHES "^tests/support/" AND file MATCHES "^(tests|bench|fuzz)/")
            continue()
        endif()
        rank_of(${included} target)
        if(target GREATER own)
            message("${file}: includes ${included}, which lies above it")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include(s) against the folder order (${layers}) or the Qt rule")
endif()
list(LENGTH files count)
message("include order: ${count} files checked, none includes upwards or reaches Qt outside the platform")
