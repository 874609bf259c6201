zyn_add_fuzzer(settings_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_reader.cpp LIBS ZynCore)
# Nothing to generate; keeps the fuzz output folder to the executable.
set_target_properties(settings_reader PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
