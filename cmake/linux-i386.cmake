# Builds for 32-bit x86 Linux on an x86_64 machine (Debian's gcc-multilib / g++-multilib, or
# clang with the i386 runtimes): every pointer, size_t and record word is 32 bits wide, as in
# the Windows DLL. The compiler itself is chosen by the preset.
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
# The machine's 64-bit libraries (libgtest-dev among them) can't be linked here.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
