# JUCE's modules are compiled into every target that links them. Here their sources move into one static library,
# vorn_juce, so that the plug-in, the application, the tests and the benchmarks share one compilation.

find_package(JUCE CONFIG REQUIRED PATHS "${juceFolder}" NO_DEFAULT_PATH)

# Debian's JUCE comes without its bundled codecs.
pkg_check_modules(codecs REQUIRED IMPORTED_TARGET zlib libpng libjpeg flac vorbis vorbisfile vorbisenc ogg)

add_library(vorn_juce STATIC)
foreach(module IN ITEMS core events data_structures graphics gui_basics gui_extra osc
                        audio_basics audio_devices audio_formats audio_processors audio_utils)
    get_target_property(sources juce_${module} INTERFACE_SOURCES)
    set_target_properties(juce_${module} PROPERTIES INTERFACE_SOURCES "" SYSTEM ON)
    target_sources(vorn_juce PRIVATE ${sources})
    target_link_libraries(vorn_juce PUBLIC juce_${module})
endforeach()

target_include_directories(vorn_juce SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
target_link_libraries(vorn_juce PUBLIC PkgConfig::codecs Threads::Threads)
target_compile_options(vorn_juce PRIVATE -w)
target_compile_definitions(vorn_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="VORN"
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_PLUGINHOST_VST3=1 # For the tests' host.
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# JUCE's memory accesses and locks are checked, because we pass it our data. Its own arithmetic and its text shaper are
# not: that would find nothing of ours, and more than double the time that a sanitizer build takes.
if(VORN_SANITIZE)
    target_compile_options(vorn_juce PRIVATE -fno-sanitize=undefined,float-cast-overflow)
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics_Harfbuzz.cpp"
        PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)
endif()
