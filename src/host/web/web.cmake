# The web page, built with Emscripten: korvantise.js and korvantise.wasm with
# the sample models on the DOS drive, and index.html beside them.  Included
# from the top-level CMakeLists.txt when the toolchain is Emscripten.

set(KORV_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the page's files are written")

# The program ends through an exception that unwinds to the host, and the
# host hands the browser control back in the middle of the program's polls.
set(KORV_WEB_COMPILE -fexceptions)
foreach(lib korv_machine korv_dos korv_program)
  target_compile_options(${lib} PRIVATE ${KORV_WEB_COMPILE})
endforeach()

# The parts the page shares with the window, which need no display: the live
# session with its button feed, frame pacer, quiet polls and recorder, the
# GIF of a recording, and the mapping
# of points onto the driver's screen; and the clicks that drive the program,
# which the rehearsal shares with --render.  The option rows as JSON too: the
# page's mesh controls are built from the converter's rows of those options.
add_executable(korvantise_web
  src/host/web/web_main.cpp
  src/host/web/page_host.cpp
  src/host/web/page_glue.cpp
  src/host/web/web_keys.cpp
  src/host/web/dropped_file.cpp
  src/host/web/touch_gesture.cpp
  src/host/web/rehearsal.cpp
  src/convert/option_json.cpp
  src/host/scripted/script_runner.cpp
  src/host/pictures/aspect.cpp
  src/host/pictures/gif.cpp
  src/host/pictures/gif_animation.cpp
  src/host/pictures/held_gif.cpp
  src/host/process/process_streams.cpp
  src/host/driver/option_clicks.cpp
  src/host/live/button_feed.cpp
  src/host/live/live_session.cpp
  src/host/live/frame_pacer.cpp
  src/host/live/quiet_polls.cpp
  src/host/live/screen_fit.cpp
  src/host/live/recorder.cpp)
target_compile_options(korvantise_web PRIVATE ${KORV_WEB_COMPILE})
target_link_libraries(korvantise_web PRIVATE korv_program korv_machine)
# The page's recordings are GIFs written by giflib, as the desktop's are:
# Debian's giflib compiled for the browser (scripts/web.sh builds it from
# its Debian source package).
set(KORV_WEB_GIFLIB "" CACHE PATH "giflib built for the browser: its include/ and lib/libgif.a")
if(NOT EXISTS "${KORV_WEB_GIFLIB}/lib/libgif.a")
  message(FATAL_ERROR "The page needs giflib built for the browser: KORV_WEB_GIFLIB=DIR with DIR/lib/libgif.a "
                      "(scripts/web.sh builds it)")
endif()
target_include_directories(korvantise_web SYSTEM PRIVATE "${KORV_WEB_GIFLIB}/include")
target_link_libraries(korvantise_web PRIVATE "${KORV_WEB_GIFLIB}/lib/libgif.a")
set_target_properties(korvantise_web PROPERTIES
  OUTPUT_NAME korvantise SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${KORV_WEB_OUT}")

file(GLOB KORV_SAMPLE_MODELS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/models/*.3d)
set(KORV_WEB_EMBED "")
foreach(model ${KORV_SAMPLE_MODELS})
  get_filename_component(name ${model} NAME)
  list(APPEND KORV_WEB_EMBED "SHELL:--embed-file ${model}@/dos/${name}")
endforeach()

set(KORV_WEB_PAGE_JS ${CMAKE_SOURCE_DIR}/src/host/web/page.js)
target_link_options(korvantise_web PRIVATE
  -fexceptions
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_korv_check_file,_korv_drop_kind,_korv_converted_name,_korv_add_file,_korv_save_picture,_korv_toggle_recording,_korv_frame_stats
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
  "SHELL:--pre-js ${KORV_WEB_PAGE_JS}"
  ${KORV_WEB_EMBED})
set_property(TARGET korvantise_web APPEND PROPERTY LINK_DEPENDS ${KORV_WEB_PAGE_JS} ${KORV_SAMPLE_MODELS})

# The page, its web app manifest and icon, and the service worker that keeps
# them for offline starts.
set(KORV_WEB_STATIC index.html manifest.webmanifest icon.svg sw.js)
foreach(file ${KORV_WEB_STATIC})
  add_custom_command(TARGET korvantise_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/src/host/web/${file} ${KORV_WEB_OUT}/${file})
endforeach()

# The page's mesh converter, a module of its own that the page loads only
# when the first mesh file arrives: the converter's core (korv_convert_core,
# the library the desktop's converter builds on) with meshoptimizer built for
# the browser, and its own readers (korv_convert_readers: STL, PLY and OBJ without
# Assimp), behind the converter's face.
target_compile_options(korv_convert_core PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/src/host/web/libcxx_compat.h")
add_executable(korvantise_convert_web src/host/web/mesh_converter.cpp)
target_compile_options(korvantise_convert_web PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/src/host/web/libcxx_compat.h")
target_compile_options(korv_convert_readers PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/src/host/web/libcxx_compat.h")
target_link_libraries(korvantise_convert_web PRIVATE korv_convert_readers korv_convert_core)
set_target_properties(korvantise_convert_web PROPERTIES
  OUTPUT_NAME korvantise-convert SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${KORV_WEB_OUT}")
target_link_options(korvantise_convert_web PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sMODULARIZE=1
  -sEXPORT_NAME=korvantiseConverter
  -sENVIRONMENT=web,node
  -sEXPORTED_FUNCTIONS=_malloc,_free,_korv_convert_faces,_korv_convert_bytes,_korv_add_beside,_korv_clear_beside,_korv_nearest_ega_color,_korv_model_text,_korv_model_message
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8)
