zyn_add_fuzzer(block_parser SOURCES ${CMAKE_CURRENT_LIST_DIR}/block_parser.cpp LIBS ZynVideo ZynCore)
set_target_properties(block_parser PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
