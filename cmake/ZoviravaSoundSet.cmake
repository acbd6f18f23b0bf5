# zovirava_add_sound_set(TARGET SETFILE)
#
# A custom target TARGET that builds the sound set SETFILE with zovirava-cli:
# only what changed is converted, and the bank, bank.h and bank.inc are
# rewritten only when their content changes, so that what includes bank.h is
# compiled again only then. The tool is the cache variable ZOVIRAVA_CLI, else
# zovirava-cli on the PATH. The set's outputs are read from the tool when
# CMake configures (again whenever the set file changes); its sources and the
# tool itself come from the dependency file the tool writes at every build.
# The outputs are listed in the target's property ZOVIRAVA_OUTPUTS.
#
#   include(ZoviravaSoundSet)
#   zovirava_add_sound_set(sounds ${CMAKE_CURRENT_SOURCE_DIR}/sounds/set.toml)
#   add_dependencies(firmware sounds)
#   target_include_directories(firmware PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sounds)
cmake_minimum_required(VERSION 3.21)

function(zovirava_add_sound_set TARGET SETFILE)
  if(NOT ZOVIRAVA_CLI)
    find_program(ZOVIRAVA_CLI zovirava-cli)
  endif()
  if(NOT ZOVIRAVA_CLI)
    message(FATAL_ERROR "zovirava_add_sound_set: zovirava-cli not found; set ZOVIRAVA_CLI to the tool")
  endif()
  get_filename_component(set_file "${SETFILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(set_dir "${set_file}" DIRECTORY)
  execute_process(COMMAND "${ZOVIRAVA_CLI}" build "${set_file}" --list-outputs
    WORKING_DIRECTORY "${set_dir}"
    OUTPUT_VARIABLE listed ERROR_VARIABLE problems RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "zovirava_add_sound_set: ${set_file}:\n${problems}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${set_file}")
  string(REPLACE "\n" ";" listed "${listed}")
  set(outputs "")
  foreach(output IN LISTS listed)
    if(NOT output STREQUAL "")
      get_filename_component(output "${output}" ABSOLUTE BASE_DIR "${set_dir}")
      list(APPEND outputs "${output}")
    endif()
  endforeach()
  # The stamp changes at every build that ran; the outputs only with their
  # content, which keeps what depends on them from being rebuilt for nothing.
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}.zovirava-stamp")
  add_custom_command(OUTPUT "${stamp}"
    BYPRODUCTS ${outputs}
    COMMAND "${ZOVIRAVA_CLI}" build -q "${set_file}" --depfile "${stamp}.d" --stamp "${stamp}"
    DEPENDS "${set_file}"
    DEPFILE "${stamp}.d"
    WORKING_DIRECTORY "${set_dir}"
    COMMENT "Building sound set ${SETFILE}"
    VERBATIM)
  add_custom_target(${TARGET} DEPENDS "${stamp}")
  set_property(TARGET ${TARGET} PROPERTY ZOVIRAVA_OUTPUTS ${outputs})
endfunction()
