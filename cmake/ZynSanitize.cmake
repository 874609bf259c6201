# Sanitizer flags apply to every target of the tree, so libraries and tests agree.
if(ZYN_SANITIZE)
    string(REPLACE ";" "," _zyn_san "${ZYN_SANITIZE}")
    add_compile_options(-fsanitize=${_zyn_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${_zyn_san})
endif()
if(ZYN_BUILD_FUZZ)
    # Instrument everything for coverage; only the fuzz executables link the fuzzer main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
