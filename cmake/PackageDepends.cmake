# Run as a script once the programs are linked: asks dpkg-shlibdeps which packages their shared
# libraries come from and writes the Debian package's Depends into OUTPUT, which CPack reads.
# CPack would find the same by running `file` on every file of the package first.
# Usage: cmake -DSHLIBDEPS=... -DPROGRAMS="a;b" -DOUTPUT=... -P PackageDepends.cmake
get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(scratch "${folder}/shlibdeps")
file(REMOVE_RECURSE "${scratch}")
# dpkg-shlibdeps wants to run in a source package: an empty debian/control is enough.
file(WRITE "${scratch}/debian/control" "")
set(arguments "")
foreach(program IN LISTS PROGRAMS)
    list(APPEND arguments "-e${program}")
endforeach()
execute_process(COMMAND "${SHLIBDEPS}" -O ${arguments}
    WORKING_DIRECTORY "${scratch}" OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
file(REMOVE_RECURSE "${scratch}")
if(NOT result EQUAL 0 OR NOT output MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies (${result}):\n${errors}")
endif()
file(WRITE "${OUTPUT}.new" "set(CPACK_DEBIAN_PACKAGE_DEPENDS [==[${CMAKE_MATCH_1}]==])\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
