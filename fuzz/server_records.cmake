zyn_add_fuzzer(server_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_records.cpp LIBS ZynVideo ZynCore)
set_target_properties(server_records PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
