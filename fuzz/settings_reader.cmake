zyn_add_fuzzer(settings_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_reader.cpp LIBS ZynCore)
