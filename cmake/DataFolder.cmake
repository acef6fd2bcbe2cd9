# Each build tree assembles its own data folder, <tree>/data: the shipped
# scripts of data/system copied beside the repositories the data tools write
# there (engine.data, ui.data, menu.data, intro.data and the levels in
# data/). Nothing generated is written into the checkout, so trees built side
# by side (release, test, fuzz, tsan) never touch each other's data.
# `make run` runs the release tree's; tests, fuzz seeds and the programs they
# start read their own tree's (QUELLARY_DATA_PATH).
set(QUELLARY_DATA_FOLDER ${CMAKE_BINARY_DIR}/data)

file(GLOB_RECURSE quellary_system_scripts CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/data
     ${CMAKE_SOURCE_DIR}/data/system/*)
set(quellary_system_copies)
foreach(script IN LISTS quellary_system_scripts)
    add_custom_command(OUTPUT ${QUELLARY_DATA_FOLDER}/${script}
                       COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/${script} ${QUELLARY_DATA_FOLDER}/${script}
                       DEPENDS ${CMAKE_SOURCE_DIR}/data/${script}
                       COMMENT "Copying data/${script}")
    list(APPEND quellary_system_copies ${QUELLARY_DATA_FOLDER}/${script})
endforeach()
add_custom_target(system_data ALL DEPENDS ${quellary_system_copies})
