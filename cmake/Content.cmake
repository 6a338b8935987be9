# The demo content. `bake` makes the content tree from the sources in
# content/ (build/content/tree for the pack, build/content/loose for what
# stays beside it, copied next to the game), and `pack` writes "data.bin"
# from the tree, next to the game executable. Part of the default build, so
# that the game starts on its content straight after building.
if(NOT TARGET bake)
    return()
endif()

# The baker keeps loose what the packer leaves out, by the packer's own rule.
target_link_libraries(q6_bake PUBLIC q6_pack)
# The baker runs in every build, the sanitized debug build of the tests too;
# its own code is optimised there as well so that baking stays quick (the
# output is the same: the drawing and synthesis use no fast-math).
target_compile_options(q6_bake PRIVATE -O2)
target_compile_options(bake PRIVATE -O2)

if(NOT Q6_CONTENT)
    return()
endif()

set(Q6_CONTENT_SOURCE ${CMAKE_SOURCE_DIR}/content)
set(Q6_CONTENT_OUT ${CMAKE_BINARY_DIR}/content)
set(Q6_GAME_DIR ${CMAKE_BINARY_DIR}/game)
set(q6_content_stamp ${Q6_CONTENT_OUT}/baked.stamp)

file(GLOB_RECURSE q6_content_files CONFIGURE_DEPENDS ${Q6_CONTENT_SOURCE}/*)

# The baker and packer run at build time; a leak report of a library they
# link must not fail the build (the tests check for leaks).
set(q6_tool_env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)

add_custom_command(OUTPUT ${q6_content_stamp}
    COMMAND ${q6_tool_env} $<TARGET_FILE:bake> ${Q6_CONTENT_SOURCE} ${Q6_CONTENT_OUT} ${Q6_GAME_DIR} --jobs 4
    COMMAND ${q6_tool_env} $<TARGET_FILE:pack> ${Q6_CONTENT_OUT}/tree ${Q6_GAME_DIR}/data.bin
    COMMAND ${CMAKE_COMMAND} -E touch ${q6_content_stamp}
    DEPENDS bake pack ${q6_content_files}
    COMMENT "Baking the demo content"
    VERBATIM)
add_custom_target(content ALL DEPENDS ${q6_content_stamp})
