zyn_add_fuzzer(data_replies SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_replies.cpp LIBS ZynVideo ZynCore)
set_target_properties(data_replies PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
