# The demo content. `bake` makes the content tree from the sources in
# content/ (build/content/tree for the pack, build/content/loose for what
# stays beside it, copied next to the game), and `pack` writes "data.bin"
# from the tree, next to the game executable. Part of the default build, so
# that the game starts on its content straight after building.
if(NOT Q6_CONTENT OR NOT TARGET bake)
    return()
endif()

set(Q6_CONTENT_SOURCE ${CMAKE_SOURCE_DIR}/content)
set(Q6_CONTENT_OUT ${CMAKE_BINARY_DIR}/content)
set(Q6_GAME_DIR ${CMAKE_BINARY_DIR}/game)
set(q6_content_stamp ${Q6_CONTENT_OUT}/baked.stamp)

# The baker runs in every build, the sanitized debug build of the tests too;
# its own code is optimised there as well so that baking stays quick (the
# output is the same: the drawing and synthesis use no fast-math).
target_compile_options(q6_bake PRIVATE -O2)
target_compile_options(bake PRIVATE -O2)

file(GLOB_RECURSE q6_content_files CONFIGURE_DEPENDS ${Q6_CONTENT_SOURCE}/*)

# The baker runs at build time; a leak report of a library it links must not
# fail the build (the tests check for leaks).
set(q6_bake_env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)

set(q6_content_commands
    COMMAND ${q6_bake_env} $<TARGET_FILE:bake> ${Q6_CONTENT_SOURCE} ${Q6_CONTENT_OUT} ${Q6_GAME_DIR} --jobs 4)
set(q6_content_depends bake ${q6_content_files})
if(TARGET pack)
    list(APPEND q6_content_commands
        COMMAND ${q6_bake_env} $<TARGET_FILE:pack> ${Q6_CONTENT_OUT}/tree ${Q6_GAME_DIR}/data.bin)
    list(APPEND q6_content_depends pack)
endif()

add_custom_command(OUTPUT ${q6_content_stamp}
    ${q6_content_commands}
    COMMAND ${CMAKE_COMMAND} -E touch ${q6_content_stamp}
    DEPENDS ${q6_content_depends}
    COMMENT "Baking the demo content"
    VERBATIM)
add_custom_target(content ALL DEPENDS ${q6_content_stamp})
