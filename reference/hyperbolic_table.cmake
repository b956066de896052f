# The MPFR program that writes tests/data/hyperbolic_table.txt and the kernel constants in
# methods/numeric.cpp (see reference/hyperbolic_table.cpp). A tool for the machine the table is
# made on: built natively, and only where MPFR is installed (tools/hyperbolic-sweep uses the
# same MPFR it finds).
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_path(MPFR_INCLUDE_DIR mpfr.h)
  find_library(MPFR_LIBRARY mpfr)
  find_library(GMP_LIBRARY gmp)
  if(MPFR_INCLUDE_DIR AND MPFR_LIBRARY AND GMP_LIBRARY)
    add_executable(hyperbolic_table ${CMAKE_CURRENT_LIST_DIR}/hyperbolic_table.cpp)
    target_include_directories(hyperbolic_table PRIVATE ${MPFR_INCLUDE_DIR})
    target_link_libraries(hyperbolic_table PRIVATE ${MPFR_LIBRARY} ${GMP_LIBRARY})
    korrin_strict(hyperbolic_table)
  endif()
endif()
