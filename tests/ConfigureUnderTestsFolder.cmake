# Configures the source tree as it would be seen from a checkout inside folders named tests,
# resources and programs (a link, so nothing is copied), and fails when configuring fails or a
# library takes in a file of a folder's tests, resources or programs.
#
#   cmake -DSOURCE=<source tree> -DWORK=<scratch folder> -P ConfigureUnderTestsFolder.cmake
file(REMOVE_RECURSE ${WORK})
set(parent ${WORK}/tests/resources/programs)
file(MAKE_DIRECTORY ${parent})
file(CREATE_LINK ${SOURCE} ${parent}/vorenta SYMBOLIC)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${parent}/vorenta -B ${WORK}/build -G Ninja -DVORENTA_TESTS=OFF
          -DVORENTA_UNITY_BUILD=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Configuring under ${parent} failed:\n${output}")
endif()
# Each library's objects are named after their source path below the library's folder (one
# object a source: no batches).
file(STRINGS ${WORK}/build/build.ninja objects REGEX "^build [^ ]*/vorenta_[a-z_]+\\.dir/")
list(FILTER objects INCLUDE REGEX "\\.dir/([^ :]*/)?(tests|resources|programs)/[^ :]*\\.cpp\\.o")
if(objects)
  message(FATAL_ERROR "A library builds files it must leave out:\n${objects}")
endif()
file(STRINGS ${WORK}/build/build.ninja app_objects REGEX "^build app/CMakeFiles/vorenta_app\\.dir/")
list(LENGTH app_objects app_count)
if(app_count LESS 10)
  message(FATAL_ERROR "The program's library has only ${app_count} sources")
endif()
file(REMOVE_RECURSE ${WORK})
