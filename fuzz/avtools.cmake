find_package(PkgConfig REQUIRED)
pkg_check_modules(ZYN_FUZZ_AVUTIL REQUIRED IMPORTED_TARGET libavutil)
zyn_add_fuzzer(avtools SOURCES ${CMAKE_CURRENT_LIST_DIR}/avtools.cpp LIBS ZynVideo ZynCore PkgConfig::ZYN_FUZZ_AVUTIL)
set_target_properties(avtools PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
