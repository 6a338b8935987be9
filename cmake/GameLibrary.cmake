# The game library is put together from the layer folders. Each layer's
# sources are picked up by folder, so a new file needs no edit here.
#
# Layers, lowest first. A layer may include only its own headers and those of
# the layers before it; tests/layering checks that.
set(Q6_LAYERS platform engine services effects gui dialogs match3 minigames city shell)

function(q6_add_game_library name)
    set(sources)
    foreach(layer IN LISTS Q6_LAYERS)
        file(GLOB_RECURSE layer_sources CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${layer}/*.cpp ${CMAKE_SOURCE_DIR}/${layer}/*.c)
        list(APPEND sources ${layer_sources})
    endforeach()
    # The executable's entry point is not part of the library.
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/shell/main.cpp)

    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC
        PkgConfig::SDL2 OpenGL::GL
        PkgConfig::TINYXML PkgConfig::VORBIS PkgConfig::PNG JPEG::JPEG
        PkgConfig::ZLIB PkgConfig::MINIZIP PkgConfig::FFMPEG PkgConfig::FREETYPE
        Threads::Threads ${CMAKE_DL_LIBS})
endfunction()
