zyn_add_fuzzer(form_encoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/form_encoder.cpp LIBS ZynCore)
