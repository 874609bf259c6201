# zyn_add_translations(<target> PREFIX <qrc prefix> TS <files...>)
# Compiles the .ts sources with lrelease and embeds the .qm files in the target
# under the given resource prefix.
function(zyn_add_translations target)
    cmake_parse_arguments(ARG "" "PREFIX" "TS" ${ARGN})
    qt5_add_translation(_qm_files ${ARG_TS})
    set(_qrc ${CMAKE_CURRENT_BINARY_DIR}/${target}_translations.qrc)
    set(_body "<RCC>\n  <qresource prefix=\"${ARG_PREFIX}\">\n")
    foreach(_qm ${_qm_files})
        get_filename_component(_name ${_qm} NAME)
        string(APPEND _body "    <file alias=\"${_name}\">${_qm}</file>\n")
    endforeach()
    string(APPEND _body "  </qresource>\n</RCC>\n")
    file(GENERATE OUTPUT ${_qrc} CONTENT "${_body}")
    set(_cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${target}_translations.cpp)
    add_custom_command(OUTPUT ${_cpp}
        COMMAND Qt5::rcc --name ${target}_translations --output ${_cpp} ${_qrc}
        DEPENDS ${_qm_files} ${_qrc}
        VERBATIM)
    set_source_files_properties(${_cpp} PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
    target_sources(${target} PRIVATE ${_cpp})
endfunction()
