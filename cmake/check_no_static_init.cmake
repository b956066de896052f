# Fails when any object of LIBRARY carries a static initialiser or registers a static
# destructor, or defines a unique global symbol (nm's "u": what an odr-used inline variable
# becomes on ELF; a library holding one is never unloaded, so a fresh load would find its
# service bindings filled). Run with: cmake -DNM=nm -DLIBRARY=lib.a -P check_no_static_init.cmake
execute_process(COMMAND ${NM} -A ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*(_GLOBAL__sub_I_|_GLOBAL__sub_D_|__cxx_global_var_init|__cxa_atexit| _atexit)[^\n]*"
       offenders "${symbols}")
if(offenders)
  string(REPLACE ";" "\n" offenders "${offenders}")
  message(FATAL_ERROR "static initialisation found:\n${offenders}")
endif()
string(REGEX MATCHALL "[^\n]* u [^\n]*" unique "${symbols}")
if(unique)
  string(REPLACE ";" "\n" unique "${unique}")
  message(FATAL_ERROR "unique global symbols found (make the constant plain constexpr):\n${unique}")
endif()
message(STATUS "no static initialisers and no unique symbols in ${LIBRARY}")
