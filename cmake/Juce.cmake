# JUCE from Debian's juce-modules-source, compiled once into one static library that the
# plug-in, the application, the tests and the tools all share.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SOLVANE_CODECS REQUIRED IMPORTED_TARGET flac ogg vorbis vorbisenc vorbisfile)
pkg_check_modules(SOLVANE_WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(SOLVANE_CURL REQUIRED IMPORTED_TARGET libcurl)

add_library(solvane_juce STATIC)
target_link_libraries(solvane_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_opengl
        juce::juce_cryptography
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::SOLVANE_CODECS
        PkgConfig::SOLVANE_WEBP
        PkgConfig::SOLVANE_CURL
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(solvane_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="Solvane"
    JUCE_ALSA=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_DARK_SPLASH_SCREEN=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
# Consumers see the module headers and the module-availability flags the library was built with.
target_include_directories(solvane_juce INTERFACE
    $<TARGET_PROPERTY:solvane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(solvane_juce INTERFACE
    $<TARGET_PROPERTY:solvane_juce,COMPILE_DEFINITIONS>)
set_target_properties(solvane_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden)
