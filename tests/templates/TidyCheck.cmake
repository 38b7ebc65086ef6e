# Runs `tidy -q -e` on every HTML template of TEMPLATE_DIR. Any error fails, and so does any
# warning except the two that the placeholder in a call-to-action link gives ("&lt;location&gt;"
# in an href is no valid address until the program puts the seller's address there) and the one
# for "align" on a table or a cell: Outlook for Windows centres the letter and its call to action
# by that attribute only.
# Without tidy the test is skipped, except under CI=true, where it fails.

find_program(TIDY tidy)
if(NOT TIDY)
    if("$ENV{CI}" STREQUAL "true")
        message(FATAL_ERROR "tidy is missing, and CI=true does not allow skipping (scripts/install-deps installs it)")
    endif()
    message("SKIPPED: tidy is not installed (scripts/install-deps installs it)")
    return()
endif()

file(GLOB templates ${TEMPLATE_DIR}/Template*.html)
if(NOT templates)
    message(FATAL_ERROR "no HTML templates in ${TEMPLATE_DIR}")
endif()

set(failures "")
foreach(template IN LISTS templates)
    execute_process(COMMAND ${TIDY} -q -e ${template}
        RESULT_VARIABLE status ERROR_VARIABLE report OUTPUT_VARIABLE report_out)
    get_filename_component(name ${template} NAME)
    string(REGEX REPLACE "\n$" "" report "${report}${report_out}")
    if(report STREQUAL "")
        set(lines "")
    else()
        string(REPLACE "\n" ";" lines "${report}")
    endif()
    foreach(line IN LISTS lines)
        if(line MATCHES "Warning: <a> (escaping malformed URI reference|illegal characters found in URI)$")
            continue()
        endif()
        if(line MATCHES "Warning: <(table|td)> attribute \"align\" not allowed for HTML5$")
            continue()
        endif()
        string(APPEND failures "${name}: ${line}\n")
    endforeach()
    if(status GREATER 1)
        string(APPEND failures "${name}: tidy exited with status ${status}\n")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "tidy found problems:\n${failures}")
endif()
list(LENGTH templates count)
message("tidy: ${count} HTML templates clean")
