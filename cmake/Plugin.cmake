# The effect as a plug-in: JUCE's shared code target `Solvane` links the top layer (the
# editor, which brings the layers beneath it); the three formats wrap it.
set(SOLVANE_LV2_URI "https://pellomar.com/plugins/solvane")
juce_add_plugin(Solvane
    PRODUCT_NAME "Solvane"
    COMPANY_NAME "Pellomar"
    COMPANY_WEBSITE "https://pellomar.com"
    BUNDLE_ID "com.pellomar.solvane"
    PLUGIN_MANUFACTURER_CODE Pelm
    PLUGIN_CODE Slvn
    FORMATS Standalone VST3 LV2
    LV2URI "${SOLVANE_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Reverb
    MICROPHONE_PERMISSION_ENABLED TRUE
    MICROPHONE_PERMISSION_TEXT "Solvane processes the audio input.")
target_link_libraries(Solvane PUBLIC solvane_editor solvane_juce)
target_compile_definitions(Solvane PUBLIC
    JucePlugin_LV2URI="${SOLVANE_LV2_URI}"
    SOLVANE_VERSION="${PROJECT_VERSION}")
target_include_directories(Solvane PUBLIC ${CMAKE_SOURCE_DIR})
solvane_warnings(Solvane)

# JUCE writes the LV2 choices' scale points as normalised values; after JUCE's own step they
# become the plain indices that the parameters' ranges use.
add_custom_command(TARGET Solvane_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DTTL=$<GENEX_EVAL:$<TARGET_PROPERTY:Solvane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>/dsp.ttl"
            -P ${CMAKE_SOURCE_DIR}/cmake/Lv2ScalePoints.cmake
    VERBATIM)
