# The player's help file, TAMBORO.HLP, next to a program that opens it: the
# help viewer finds a bare file name in the program's own directory.
#
#   include(${CMAKE_CURRENT_SOURCE_DIR}/resources/install_help.cmake)
#
# after add_executable(tamboro ...) copies it next to `tamboro` on every
# build; tamboro_copy_help(target) does the same for another target (the
# tests of the help viewer).
set(TAMBORO_HELP_FILE ${CMAKE_CURRENT_LIST_DIR}/TAMBORO.HLP CACHE INTERNAL "The player's help file")

function(tamboro_copy_help target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAMBORO_HELP_FILE} $<TARGET_FILE_DIR:${target}>/TAMBORO.HLP
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TAMBORO_HELP_FILE})
endfunction()

if(TARGET tamboro)
  get_target_property(tamboro_dir tamboro SOURCE_DIR)
  if(tamboro_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    tamboro_copy_help(tamboro)
  endif()
endif()
