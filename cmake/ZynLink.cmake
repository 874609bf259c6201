# The gold linker, where the tool chain has it: the tree links some sixty test
# programs with debug information, and gold does that several times faster
# than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold ZYN_HAVE_GOLD)
if(ZYN_HAVE_GOLD)
    add_link_options(-fuse-ld=gold)
endif()
